#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen_types.h"
#include "console/terminal.h"

namespace console {

// The PC colour text screen and keyboard: 25 x 80 cells, a cursor, the current
// attribute, the text window of rows 1 to 24 and the keyboard queue.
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
    CursorPosition get_cursor() const { return cursor_; }
    void set_cursor(CursorPosition position) { cursor_ = position; }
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

    // Shows everything written so far, now.
    void present();

    // Shows everything written so far and waits until `fd` can be read.
    void wait_for_input(int fd);

    // What the display shows.
    const ScreenCell& cell(int row, int column) const { return cells_[index(row, column)]; }
    TextAttribute attribute() const { return attribute_; }
    bool cursor_visible() const { return cursor_visible_; }
    CursorShape cursor_shape() const { return cursor_shape_; }

private:
    static constexpr int index(int row, int column) { return (row - 1) * screen_columns + (column - 1); }
    void put_cell(int row, int column, ScreenCell value);
    using Cells = std::array<ScreenCell, screen_rows * screen_columns>;
    // Changes many cells at once; a state not yet shown that this replaces is
    // shown first, so it is not lost in the bulk change.
    void put_cells(const Cells& next);
    void put_glyph(std::uint8_t glyph);
    void write_item(std::string_view text, bool line_end_after);
    void scroll_up(int bottom_row, TextAttribute fill);
    void fill_row(int row, std::string_view text);

    Terminal& terminal_;
    Cells cells_{};
    // Cells changed since the terminal was last asked to present.
    std::bitset<screen_rows * screen_columns> unshown_;
    CursorPosition cursor_;
    TextAttribute attribute_ = 7;
    bool cursor_visible_ = false;
    CursorShape cursor_shape_ = CursorShape::underline;
    bool key_line_on_ = false;
    std::deque<KeyEvent> keys_;
};

}  // namespace console
