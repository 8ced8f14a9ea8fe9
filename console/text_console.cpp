#include "console/text_console.h"

#include <algorithm>
#include <cstdlib>

#include "console/pc_colours.h"
#include "console/pc_keys.h"
#include "runtime/run_error.h"

namespace console {
namespace {

bool dropped(const KeyEvent& key) {
    if (key.code == 253) return true;
    return key.code == 0 && key.scan != 0 && !known_scan(key.scan);
}

std::string key_line_text() {
    std::string line;
    for (int n = 1; n <= 10; ++n) {
        std::string field = std::to_string(n);
        field.resize(8, ' ');
        line += field;
    }
    return line;
}

// The lowest row with a glyph or a background on it; 0 on a blank screen.
int lowest_drawn_row(const Frame& frame) {
    for (int row = screen_rows; row >= 1; --row) {
        for (int column = 1; column <= screen_columns; ++column) {
            const ScreenCell cell = frame.at(row, column);
            if (!blank_glyph(cell.glyph) || background_of(cell.attribute) != colour::black) return row;
        }
    }
    return 0;
}

}  // namespace

TextConsole::TextConsole(Terminal& terminal) : terminal_(terminal) {}

void TextConsole::put_cell(int row, int column, ScreenCell value) {
    change_cell(static_cast<std::size_t>(Frame::index(row, column)), value);
}

void TextConsole::put_cells(const Cells& next) {
    for (std::size_t i = 0; i < next.size(); ++i) change_cell(i, next[i]);
}

void TextConsole::change_cell(std::size_t index, ScreenCell value) {
    ScreenCell& cell = frame_.cells[index];
    if (cell == value) return;
    if (!changed_.test(index)) {
        changed_.set(index);
        overwritten_.push_back({static_cast<std::uint16_t>(index), cell});
    }
    cell = value;
}

void TextConsole::present_as(Moment moment) {
    terminal_.present(frame_, {moment, changed_, overwritten_, read_takes_keys_});
    changed_.reset();
    overwritten_.clear();
}

void TextConsole::passed() {
    if (changed_.none() || with_the_next_wait_) return;
    present_as(Moment::passing);
}

void TextConsole::present_echo() {
    if (!with_the_next_wait_) return;
    with_the_next_wait_ = false;
    passed();
}

void TextConsole::ring() {
    present_echo();
    terminal_.bell();
}

void TextConsole::fill_row(int row, std::string_view text) {
    for (int column = 1; column <= screen_columns; ++column) {
        const auto glyph = static_cast<std::uint8_t>(text.size() >= static_cast<std::size_t>(column) ? text[column - 1] : ' ');
        put_cell(row, column, {glyph, frame_.colour});
    }
}

void TextConsole::clear_screen() {
    clear_cells();
    passed();
}

void TextConsole::clear_cells() {
    Cells next;
    next.fill({' ', frame_.colour});
    if (key_line_on_) {
        const std::string line = key_line_text();
        for (int column = 1; column <= screen_columns; ++column) {
            next[Frame::index(screen_rows, column)].glyph = static_cast<std::uint8_t>(line[column - 1]);
        }
    }
    put_cells(next);
    frame_.cursor = {1, 1};
}

void TextConsole::locate(int row, int column) {
    const int last_row = key_line_on_ ? window_bottom : screen_rows;
    if (row < 1 || row > last_row || column < 1 || column > screen_columns) {
        runtime::raise_error(runtime::err::illegal_function_call);
    }
    frame_.cursor = {row, column};
}

void TextConsole::set_color(int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
        runtime::raise_error(runtime::err::illegal_function_call);
    }
    frame_.colour = text_attribute(foreground, background, foreground >= 16);
}

void TextConsole::scroll_up(int bottom_row, TextAttribute fill) {
    const Cells& cells = frame_.cells;
    Cells next = cells;
    std::copy(cells.begin() + screen_columns, cells.begin() + Frame::index(bottom_row, 1) + screen_columns,
              next.begin());
    std::fill_n(next.begin() + Frame::index(bottom_row, 1), screen_columns, ScreenCell{' ', fill});
    put_cells(next);
}

void TextConsole::line_end() {
    new_line();
    passed();
}

void TextConsole::new_line() {
    CursorPosition& c = frame_.cursor;
    c.column = 1;
    if (c.row < window_bottom) {
        ++c.row;
        return;
    }
    scroll_up(window_bottom, frame_.colour);
    c.row = window_bottom;
}

void TextConsole::put_glyph(std::uint8_t glyph) {
    CursorPosition& c = frame_.cursor;
    if (c.column > screen_columns) new_line();
    put_cell(c.row, c.column, {glyph, frame_.colour});
    ++c.column;
}

void TextConsole::write_char(std::uint8_t byte) {
    put_char(byte);
    passed();
}

void TextConsole::put_char(std::uint8_t byte) {
    CursorPosition& c = frame_.cursor;
    switch (byte) {
        case control::bell:
            ring();
            break;
        case control::tab:
            do put_glyph(' ');
            while ((c.column - 1) % 8 != 0);
            break;
        case control::line_feed:
        case control::carriage_return:
            new_line();
            break;
        case control::home:
            c = {1, 1};
            break;
        case control::clear:
            clear_cells();
            break;
        case control::cursor_right:
            if (c.column < screen_columns) {
                ++c.column;
            } else if (c.row < window_bottom) {
                c = {c.row + 1, 1};
            }
            break;
        case control::cursor_left:
            if (c.column > 1) {
                c.column = std::min(c.column, screen_columns + 1) - 1;
            } else if (c.row > 1 && c.row <= window_bottom) {
                c = {c.row - 1, screen_columns};
            }
            break;
        case control::cursor_up:
            if (c.row != 1 && c.row != screen_rows) --c.row;
            break;
        case control::cursor_down:
            if (c.row < window_bottom) ++c.row;
            break;
        default:
            put_glyph(byte);
    }
}

void TextConsole::write_item(std::string_view text, bool line_end_after) {
    const auto length = static_cast<int>(text.size());
    if (frame_.cursor.column != 1 && length > screen_columns + 1 - frame_.cursor.column) new_line();
    for (const char byte : text) put_char(static_cast<std::uint8_t>(byte));
    if (line_end_after) new_line();
    passed();
}

void TextConsole::write_text(std::string_view text) { write_item(text, false); }

void TextConsole::write_line(std::string_view text) { write_item(text, true); }

void TextConsole::write_number(std::int16_t value) {
    std::string item(1, value < 0 ? '-' : ' ');
    item += std::to_string(std::abs(static_cast<int>(value)));
    item += ' ';
    write_item(item, true);
}

std::string TextConsole::repeat_char(std::int16_t count, std::uint8_t code) {
    if (count < 0) runtime::raise_error(runtime::err::illegal_function_call);
    return std::string(static_cast<std::size_t>(count), static_cast<char>(code));
}

std::string TextConsole::char_string(int code) {
    if (code < 0 || code > 255) runtime::raise_error(runtime::err::illegal_function_call);
    return std::string(1, static_cast<char>(code));
}

void TextConsole::present() {
    with_the_next_wait_ = false;
    present_as(Moment::standing);
}

void TextConsole::show_for_a_refresh() {
    present_echo();
    present_as(Moment::held);
}

bool TextConsole::input_waiting(int fd) {
    present_echo();
    const Terminal::Wake wake = terminal_.wait(Terminal::now, fd);
    return wake.key || wake.input_ready;
}

std::optional<KeyEvent> TextConsole::wait_for_input(int fd) {
    present();
    return terminal_.wait(Terminal::never, fd).key;
}

std::optional<KeyEvent> TextConsole::read_key(bool wait) {
    // An echo shown with this wait was written after a look that found no
    // key: the wait presents it at once.
    bool look = !(wait && with_the_next_wait_);
    if (look) present_echo();
    for (;;) {
        std::optional<KeyEvent> key;
        if (look) key = terminal_.wait(Terminal::now).key;
        look = true;
        if (!key) {
            if (!wait) return std::nullopt;
            // Only a wait shows the state it waits in.
            present();
            key = terminal_.wait(Terminal::never).key;
            if (!key) continue;
        }
        if (!dropped(*key)) return key;
        if (!wait) return std::nullopt;
    }
}

std::string TextConsole::poll_key() {
    for (;;) {
        const std::optional<KeyEvent> key = read_key(false);
        if (!key) return {};
        // Ctrl-Break is not reported here; the next key is.
        if (*key == ctrl_break_key) continue;
        if (key->code != 0) return std::string(1, static_cast<char>(key->code));
        return std::string{'\0', static_cast<char>(key->scan)};
    }
}

void TextConsole::show_cursor(CursorShape shape) {
    frame_.cursor_visible = true;
    frame_.cursor_shape = shape;
}

void TextConsole::hide_cursor() { frame_.cursor_visible = false; }

void TextConsole::switch_key_line(bool on) {
    fill_row(screen_rows, on ? key_line_text() : std::string());
    key_line_on_ = on;
    passed();
}

void TextConsole::write_teletype(std::uint8_t byte) {
    put_teletype(byte);
    passed();
}

void TextConsole::put_teletype(std::uint8_t byte) {
    CursorPosition& c = frame_.cursor;
    switch (byte) {
        case control::bell:
            ring();
            return;
        case control::backspace:
            if (c.column > 1) c.column = std::min(c.column, screen_columns + 1) - 1;
            return;
        case control::carriage_return:
            c.column = 1;
            return;
        case control::line_feed:
            break;
        default:
            if (c.column > screen_columns) {
                c.column = 1;
                put_teletype(control::line_feed);
            }
            put_cell(c.row, c.column, {byte, cell(c.row, c.column).attribute});
            ++c.column;
            return;
    }
    // Line feed: one row down; on the last row the whole screen scrolls.
    if (c.row < screen_rows) {
        ++c.row;
    } else {
        scroll_up(screen_rows, cell(c.row, std::min(c.column, screen_columns)).attribute);
    }
}

void TextConsole::discard_keys() {
    present_echo();
    terminal_.drop_keys();
}

void TextConsole::close_console() {
    if (key_line_on_) switch_key_line(false);
    // Whoever takes the terminal next goes on below what the run drew (row
    // 26 is the terminal's next line); a blank screen keeps the cursor.
    present_echo();
    Frame handed = frame_;
    if (const int lowest = lowest_drawn_row(frame_); lowest > 0) handed.cursor = {lowest + 1, 1};
    terminal_.release(handed);
}

}  // namespace console
