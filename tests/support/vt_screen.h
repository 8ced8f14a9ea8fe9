#pragma once

// A terminal emulator (libvterm) fed with what a program writes, its screen
// read back cell by cell with colours.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace testing_support {

struct Color {
    bool is_default = false;
    bool indexed = false;
    int index = -1;  // palette index when indexed
    std::uint8_t red = 0, green = 0, blue = 0;  // when not indexed
    bool operator==(const Color&) const = default;
};
Color indexed(int index);
Color rgb(std::uint32_t value);
std::string describe(const Color& color);
// How test failures show a colour.
void PrintTo(const Color& color, std::ostream* out);

struct Cell {
    char32_t ch = U' ';  // a blank for an erased cell too
    Color fg, bg;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

// A terminal emulator screen fed with what a program writes.
class VtScreen {
public:
    VtScreen(int rows, int columns);
    ~VtScreen();
    VtScreen(const VtScreen&) = delete;
    VtScreen& operator=(const VtScreen&) = delete;

    void write(std::string_view bytes);
    void resize(int rows, int columns);
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // Rows and columns from 1.
    Cell cell(int row, int column) const;
    // The characters of columns `from` to `to` of a row, as UTF-8.
    std::string span(int row, int from, int to) const;
    // The row's characters as UTF-8, trailing blanks cut.
    std::string row_text(int row) const;
    // Every row, joined by line ends.
    std::string text() const;
    int cursor_row() const;
    int cursor_column() const;
    bool cursor_visible() const { return cursor_visible_; }
    // 1 block, 2 underline, 3 bar (libvterm's numbering).
    int cursor_shape() const { return cursor_shape_; }
    bool cursor_blink() const { return cursor_blink_; }
    bool alternate_screen_entered() const { return altscreen_entered_; }
    // Lines the screen scrolled off its top.
    int scrolled_lines() const { return scrolled_lines_; }
    int bells() const { return bells_; }

    // What the terminal answers (query replies, keys typed through it).
    void on_output(std::function<void(std::string_view)> sink) { sink_ = std::move(sink); }
    // A key as the terminal sends it: "Enter", "Esc", "Tab", "Backspace",
    // "Up", "Down", "Left", "Right", "Home", "End", "Ins", "Del", "PgUp",
    // "PgDn", "F1".."F12", a single character, each with optional prefixes
    // "Shift-", "Ctrl-", "Alt-" (e.g. "Ctrl-Left", "Ctrl-c", "Alt-x").
    void key(std::string_view name);

private:
    struct Impl;
    friend struct Impl;
    std::unique_ptr<Impl> impl_;
    int rows_;
    int columns_;
    bool cursor_visible_ = true;
    int cursor_shape_ = 1;
    bool cursor_blink_ = true;
    bool altscreen_entered_ = false;
    int scrolled_lines_ = 0;
    int bells_ = 0;
    std::function<void(std::string_view)> sink_;
};

}  // namespace testing_support
