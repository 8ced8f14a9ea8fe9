#include "console/text_console.h"

#include <algorithm>
#include <cstdlib>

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

}  // namespace

TextConsole::TextConsole(Terminal& terminal) : terminal_(terminal) {}

void TextConsole::put_cell(int row, int column, ScreenCell value) {
    const int i = index(row, column);
    if (cells_[i] == value) return;
    // A state the terminal has not yet been shown is about to be replaced.
    if (unshown_[i]) {
        terminal_.present(*this, true);
        unshown_.reset();
    }
    cells_[i] = value;
    unshown_.set(i);
}

void TextConsole::put_cells(const Cells& next) {
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (unshown_[i] && cells_[i] != next[i]) {
            terminal_.present(*this, true);
            unshown_.reset();
            break;
        }
    }
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (cells_[i] == next[i]) continue;
        cells_[i] = next[i];
        unshown_.set(i);
    }
}

void TextConsole::fill_row(int row, std::string_view text) {
    for (int column = 1; column <= screen_columns; ++column) {
        const auto glyph = static_cast<std::uint8_t>(text.size() >= static_cast<std::size_t>(column) ? text[column - 1] : ' ');
        put_cell(row, column, {glyph, attribute_});
    }
}

void TextConsole::clear_screen() {
    Cells next;
    next.fill({' ', attribute_});
    if (key_line_on_) {
        const std::string line = key_line_text();
        for (int column = 1; column <= screen_columns; ++column) {
            next[index(screen_rows, column)].glyph = static_cast<std::uint8_t>(line[column - 1]);
        }
    }
    put_cells(next);
    cursor_ = {1, 1};
}

void TextConsole::locate(int row, int column) {
    const int last_row = key_line_on_ ? window_bottom : screen_rows;
    if (row < 1 || row > last_row || column < 1 || column > screen_columns) {
        runtime::raise_error(runtime::err::illegal_function_call);
    }
    cursor_ = {row, column};
}

void TextConsole::set_color(int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
        runtime::raise_error(runtime::err::illegal_function_call);
    }
    attribute_ = static_cast<TextAttribute>((foreground & 0x0F) | (background & 0x07) << 4 | (foreground >= 16 ? 0x80 : 0));
}

void TextConsole::scroll_up(int bottom_row, TextAttribute fill) {
    Cells next = cells_;
    std::copy(cells_.begin() + screen_columns, cells_.begin() + index(bottom_row, 1) + screen_columns, next.begin());
    std::fill_n(next.begin() + index(bottom_row, 1), screen_columns, ScreenCell{' ', fill});
    put_cells(next);
}

void TextConsole::line_end() {
    cursor_.column = 1;
    if (cursor_.row < window_bottom) {
        ++cursor_.row;
        return;
    }
    scroll_up(window_bottom, attribute_);
    cursor_.row = window_bottom;
}

void TextConsole::put_glyph(std::uint8_t glyph) {
    if (cursor_.column > screen_columns) line_end();
    put_cell(cursor_.row, cursor_.column, {glyph, attribute_});
    ++cursor_.column;
}

void TextConsole::write_char(std::uint8_t byte) {
    CursorPosition& c = cursor_;
    switch (byte) {
        case 7:
            terminal_.bell();
            break;
        case 9:
            do put_glyph(' ');
            while ((c.column - 1) % 8 != 0);
            break;
        case 10:
        case 13:
            line_end();
            break;
        case 11:
            c = {1, 1};
            break;
        case 12:
            clear_screen();
            break;
        case 28:
            if (c.column < screen_columns) {
                ++c.column;
            } else if (c.row < window_bottom) {
                c = {c.row + 1, 1};
            }
            break;
        case 29:
            if (c.column > 1) {
                c.column = std::min(c.column, screen_columns + 1) - 1;
            } else if (c.row > 1 && c.row <= window_bottom) {
                c = {c.row - 1, screen_columns};
            }
            break;
        case 30:
            if (c.row != 1 && c.row != screen_rows) --c.row;
            break;
        case 31:
            if (c.row < window_bottom) ++c.row;
            break;
        default:
            put_glyph(byte);
    }
}

void TextConsole::write_item(std::string_view text, bool line_end_after) {
    const auto length = static_cast<int>(text.size());
    if (cursor_.column != 1 && length > screen_columns + 1 - cursor_.column) line_end();
    for (const char byte : text) write_char(static_cast<std::uint8_t>(byte));
    if (line_end_after) line_end();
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
    terminal_.present(*this, false);
    unshown_.reset();
}

void TextConsole::wait_for_input(int fd) {
    present();
    terminal_.wait_readable(fd);
}

std::optional<KeyEvent> TextConsole::read_key(bool wait) {
    for (;;) {
        if (keys_.empty()) {
            if (wait) present();
            terminal_.collect_keys(keys_, wait);
            if (keys_.empty()) {
                if (!wait) return std::nullopt;
                continue;
            }
        }
        const KeyEvent key = keys_.front();
        keys_.pop_front();
        if (!dropped(key)) return key;
        if (!wait) return std::nullopt;
    }
}

std::string TextConsole::poll_key() {
    for (;;) {
        const std::optional<KeyEvent> key = read_key(false);
        if (!key) return {};
        if (key->code != 0) return std::string(1, static_cast<char>(key->code));
        if (key->scan != 0) return std::string{'\0', static_cast<char>(key->scan)};
        // Ctrl-Break is not reported here; the next key is.
    }
}

void TextConsole::show_cursor(CursorShape shape) {
    cursor_visible_ = true;
    cursor_shape_ = shape;
}

void TextConsole::hide_cursor() { cursor_visible_ = false; }

void TextConsole::switch_key_line(bool on) {
    fill_row(screen_rows, on ? key_line_text() : std::string());
    key_line_on_ = on;
}

void TextConsole::write_teletype(std::uint8_t byte) {
    CursorPosition& c = cursor_;
    switch (byte) {
        case 7:
            terminal_.bell();
            return;
        case 8:
            if (c.column > 1) c.column = std::min(c.column, screen_columns + 1) - 1;
            return;
        case 13:
            c.column = 1;
            return;
        case 10:
            break;
        default:
            if (c.column > screen_columns) {
                c.column = 1;
                write_teletype(10);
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
    terminal_.collect_keys(keys_, false);
    keys_.clear();
}

void TextConsole::close_console() {
    if (key_line_on_) switch_key_line(false);
    present();
    terminal_.release(*this);
}

}  // namespace console
