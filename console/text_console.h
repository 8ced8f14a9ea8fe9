#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/frame.h"
#include "console/screen_types.h"
#include "console/terminal.h"

namespace console {

// The PC colour text screen and keyboard: 25 x 80 cells, a cursor, the current
// attribute, the text window of rows 1 to 24 and the keyboard queue.
//
// Each operation that changes cells presents the frame it leaves to the
// terminal as a passing state; before a wait for a key or for input, and at
// the end, the frame is presented as standing.
class TextConsole {
public:
    explicit TextConsole(Terminal& terminal);

    // The operations the application stages use.
    void clear_screen();
    void locate(int row, int column);
    void set_color(int foreground, int background);
    void write_text(std::string_view text);
    void write_line(std::string_view text);
    void write_number(std::int16_t value);
    static std::string repeat_char(std::int16_t count, std::uint8_t code);
    static std::string char_string(int code);
    std::string poll_key();

    // The operations line input uses.
    void write_char(std::uint8_t byte);
    void line_end();
    std::optional<KeyEvent> read_key(bool wait);
    CursorPosition get_cursor() const { return frame_.cursor; }
    void set_cursor(CursorPosition position) { frame_.cursor = position; }
    void show_cursor(CursorShape shape);
    void hide_cursor();
    void switch_key_line(bool on);
    bool key_line_on() const { return key_line_on_; }

    // Standard output while it is the terminal: the byte lands on the cursor
    // cell keeping its colours; CR, LF and the bell act; an LF on row 25
    // scrolls all 25 rows.
    void write_teletype(std::uint8_t byte);

    void discard_keys();
    void close_console();

    // Shows everything written so far, now: the frame stands.
    void present();
    // The state written so far is to be seen: the terminal shows it for one
    // display refresh before the next replaces it.
    void show_for_a_refresh();
    // The operations that follow, up to the next wait for a key, present
    // nothing passing: the wait presents what they leave as its standing
    // state, without a look for keys first (the line editor's echo of what
    // was typed, when no key waits behind it). Any other call of the terminal
    // meanwhile presents it as one passing state first.
    void show_with_the_next_wait() { with_the_next_wait_ = true; }

    // Whether `fd` can be read without blocking.
    bool input_waiting(int fd);
    // Shows everything written so far and waits until `fd` can be read or a
    // key is typed; the key, when one came first.
    std::optional<KeyEvent> wait_for_input(int fd);

    // The program reads no more keys (the writer reads nothing): until then
    // the keys waiting are for the reads to come, and the states passed
    // while they wait may go unseen; after it they are for no one.
    void no_more_reads() { read_takes_keys_ = false; }

    // What the display shows.
    const ScreenCell& cell(int row, int column) const { return frame_.at(row, column); }
    TextAttribute attribute() const { return frame_.colour; }
    bool cursor_visible() const { return frame_.cursor_visible; }
    CursorShape cursor_shape() const { return frame_.cursor_shape; }

private:
    using Cells = decltype(Frame::cells);
    void put_cell(int row, int column, ScreenCell value);
    void put_cells(const Cells& next);
    // The cell `index` takes `value`; its old value is noted the first time
    // it changes after a frame is presented.
    void change_cell(std::size_t index, ScreenCell value);
    // Hands the frame to the terminal with what changed since the last.
    void present_as(Moment moment);
    // The end of an operation: the state it left, when it changed cells.
    void passed();
    // What the operations since show_with_the_next_wait left, as one passing
    // state, before another call of the terminal.
    void present_echo();
    void ring();
    void clear_cells();
    void new_line();
    void put_char(std::uint8_t byte);
    void put_glyph(std::uint8_t glyph);
    void put_teletype(std::uint8_t byte);
    void write_item(std::string_view text, bool line_end_after);
    void scroll_up(int bottom_row, TextAttribute fill);
    void fill_row(int row, std::string_view text);

    Terminal& terminal_;
    Frame frame_;
    // Cells changed since the last frame presented, and their values in it.
    CellSet changed_;
    std::vector<CellBefore> overwritten_;
    bool key_line_on_ = false;
    bool read_takes_keys_ = true;
    bool with_the_next_wait_ = false;
};

}  // namespace console
