#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

#include "console/frame.h"
#include "console/screen_types.h"
#include "host/output/glyph_table.h"
#include "host/output/terminal_caps.h"

namespace host {

// Turns frames into the bytes that bring the terminal from what it shows to
// the frame: only changed cells, with the cheapest cursor moves and one SGR
// change at a time, autowrap off, the 80 x 25 cells at the top left. On a
// terminal smaller than that it shows what fits, with a notice on the last
// visible row while a glyph or the cursor stands on a cell it lacks. A
// message of the terminal's own (a door's warning) stands on that row over
// the frame, whose cells come back when it is taken away.
class Renderer {
public:
    Renderer(const TerminalCaps& caps, int rows, int columns);

    // The terminal's size; a change repaints the whole screen.
    void resize(int rows, int columns);
    bool too_small() const { return rows_ < console::screen_rows || columns_ < console::screen_columns; }
    // The terminal's content and modes are no longer known: the next frame
    // clears and repaints everything.
    void invalidate() { screen_known_ = false; }
    // A line drawn over the last visible row from the next frame on, in
    // place of what the frame has there; empty: none.
    void set_overlay(std::string text) { overlay_ = std::move(text); }
    // SyncTERM's doorway mode (its keys as NUL and the PC's scan code): on
    // from the next frame, and again after the screen is reset (a repaint
    // after a stop); restore_bytes then switch it off. No frame holds a NUL,
    // which the mode would take as the start of a literal glyph.
    void set_doorway() { doorway_ = true; }
    // The colours from the next frame on, which repaints everything.
    void set_color_depth(ColorDepth depth) {
        caps_.colors = depth;
        invalidate();
    }

    // With `changed`, only those cells can differ from the frame drawn last.
    std::string render(const console::Frame& frame, const console::CellSet* changed = nullptr);
    // The last frame, the notice of a small terminal left out, and the
    // cursor on its cell, or on a new line when that row is below the
    // terminal's last; restore_bytes give the rest back. The next frame
    // repaints everything.
    std::string release(const console::Frame& frame);
    // What undoes the modes frames set, whatever was drawn: colours, line
    // drawing, keypad, autowrap, cursor shape and visibility back as the
    // terminal's own.
    std::string restore_bytes() const;

private:
    struct Shown {
        console::ScreenCell cell;
        bool known = false;
    };

    // Whether a glyph or the cursor of the frame is on a cell the terminal lacks.
    bool hides_something(const console::Frame& frame) const;
    int visible_rows() const;
    int visible_columns() const;
    console::ScreenCell target(const console::Frame& frame, int row, int column) const;
    Shown& shown(int row, int column) { return shown_[(row - 1) * console::screen_columns + column - 1]; }
    const Shown& shown(int row, int column) const {
        return shown_[(row - 1) * console::screen_columns + column - 1];
    }

    void reset_screen(std::string& out);
    // Every cell, or only those in `changed`, as the frame has them.
    void draw_cells(const console::Frame& frame, std::string& out, const console::CellSet* changed);
    // The cell at `row`, `column` (with the run of blanks it begins); the
    // column after what it drew.
    int draw_from(const console::Frame& frame, int row, int column, std::string& out);
    // A capability with its parameters (b < 0: one only), formatted once.
    const std::string& formatted(const std::string& cap, int a, int b = -1) const;
    void place_cursor(const console::Frame& frame, std::string& out);
    // Whether the terminal's cursor is where the frame shows it.
    bool cursor_rests_at(const console::Frame& frame) const;
    void move_to(int row, int column, std::string& out);
    // The shortest bytes from the cursor to `row`, `column`, worked out once.
    const std::string& cheapest_move(int row, int column) const;
    std::string shortest_move(int row, int column) const;
    bool rewrite_gap(int row, int column, std::string& out);
    void set_pen(console::TextAttribute attribute, std::string& out);
    void put_glyph(int row, int column, console::ScreenCell cell, std::string& out);
    std::string shape_control(console::CursorShape shape) const;
    std::string shape_reset() const;

    TerminalCaps caps_;
    GlyphTable glyphs_;
    int rows_;
    int columns_;
    std::string overlay_;
    bool doorway_ = false;
    bool doorway_on_ = false;  // switched on since the screen was reset
    // What stands on the last visible row over the frame: the overlay, or
    // the notice of a small terminal; empty when nothing does.
    std::string last_row_;

    // What the terminal shows and which modes it is in, as far as known.
    bool screen_known_ = false;
    std::array<Shown, console::screen_rows * console::screen_columns> shown_{};
    int cursor_row_ = 1;
    int cursor_column_ = 1;
    bool cursor_known_ = false;
    std::optional<console::TextAttribute> pen_;
    bool line_drawing_ = false;
    bool line_drawing_set_ = false;  // enacs sent since the screen was reset
    std::optional<bool> cursor_shown_;
    mutable std::map<std::tuple<const std::string*, int, int>, std::string> formatted_;
    mutable std::unordered_map<std::uint32_t, std::string> moves_;
    // The cells drawn so far moved the cursor on their own way.
    bool moved_ = false;
    std::optional<console::CursorShape> shape_;
};

// The SGR parameters that set `to` (all of them when `from` is unknown, else
// only what differs), e.g. "0;33;44"; empty when nothing changes.
std::string sgr_change(ColorDepth depth, std::optional<console::TextAttribute> from, console::TextAttribute to);

}  // namespace host
