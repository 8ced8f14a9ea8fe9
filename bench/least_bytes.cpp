#include "bench/least_bytes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace bench {
namespace {

std::size_t utf8_length(char32_t ch) {
    if (ch < 0x80) return 1;
    if (ch < 0x800) return 2;
    if (ch < 0x10000) return 3;
    return 4;
}

std::string colour_param(const e2e::Color& c, bool foreground) {
    if (c.is_default) return foreground ? "39" : "49";
    if (c.indexed && c.index < 8) return std::to_string((foreground ? 30 : 40) + c.index);
    if (c.indexed && c.index < 16) return std::to_string((foreground ? 90 : 100) + c.index - 8);
    std::string param = foreground ? "38;" : "48;";
    if (c.indexed) return param + "5;" + std::to_string(c.index);
    param += '2';
    for (const int part : {c.red, c.green, c.blue}) param += ';' + std::to_string(part);
    return param;
}

// The terminal's pen; an unset colour is the terminal's own.
struct Pen {
    std::optional<e2e::Color> fg, bg;
    bool bold = false, blink = false, reverse = false;
};

bool same(const std::optional<e2e::Color>& had, const e2e::Color& wanted) {
    return had ? *had == wanted : wanted.is_default;
}

// Bytes of the SGR that takes the pen from `from` to `to`.
std::size_t change_bytes(const Pen& from, const Pen& to) {
    std::vector<std::string> params;
    if (to.fg && !same(from.fg, *to.fg)) params.push_back(colour_param(*to.fg, true));
    if (to.bg && !same(from.bg, *to.bg)) params.push_back(colour_param(*to.bg, false));
    if (to.bold != from.bold) params.push_back(to.bold ? "1" : "22");
    if (to.blink != from.blink) params.push_back(to.blink ? "5" : "25");
    if (to.reverse != from.reverse) params.push_back(to.reverse ? "7" : "27");
    if (params.empty()) return 0;
    std::size_t bytes = 3 + params.size() - 1;  // ESC [ ... m and the separators
    for (const std::string& p : params) bytes += p.size();
    return bytes;
}

bool same_cell(const e2e::Cell& a, const e2e::Cell& b) {
    return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.blink == b.blink &&
           a.reverse == b.reverse;
}

Pen pen_of(const e2e::Cell& cell) { return {cell.fg, cell.bg, cell.bold, cell.blink, cell.reverse}; }

std::size_t digits(int n) { return std::to_string(n).size(); }

// The shortest of xterm's moves from one cell to another.
std::size_t move_bytes(int row, int column, int to_row, int to_column) {
    if (row == to_row && column == to_column) return 0;
    std::size_t best = to_row == 1 && to_column == 1 ? 3 : 4 + digits(to_row) + digits(to_column);  // CUP
    if (row != to_row) return best;
    const int n = to_column - column;
    if (n > 0) best = std::min(best, n == 1 ? 3 : 3 + digits(n));  // CUF
    if (n < 0 && -n <= 4) best = std::min<std::size_t>(best, static_cast<std::size_t>(-n));  // BS
    if (n < 0) best = std::min(best, 3 + digits(-n));  // CUB
    if (to_column == 1) best = std::min<std::size_t>(best, 1);  // CR
    return std::min(best, 3 + digits(to_column));  // HPA
}

}  // namespace

Shown shown(const e2e::VtScreen& screen) {
    Shown s;
    s.columns = screen.columns();
    for (int row = 1; row <= screen.rows(); ++row) {
        for (int column = 1; column <= screen.columns(); ++column) s.cells.push_back(screen.cell(row, column));
    }
    s.cursor_row = screen.cursor_row();
    s.cursor_column = screen.cursor_column();
    return s;
}

std::size_t least_change_bytes(const Shown& before, const Shown& after) {
    int row = before.cursor_row;
    int column = before.cursor_column;
    const auto index = static_cast<std::size_t>((row - 1) * before.columns + column - 2);
    Pen pen = column > 1 ? pen_of(before.cells[index]) : Pen{};
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < after.cells.size(); ++i) {
        const e2e::Cell& cell = after.cells[i];
        if (same_cell(cell, before.cells[i])) continue;
        const int r = static_cast<int>(i) / after.columns + 1;
        const int c = static_cast<int>(i) % after.columns + 1;
        bytes += move_bytes(row, column, r, c);
        const Pen need = pen_of(cell);
        bytes += change_bytes(pen, need) + utf8_length(cell.ch);
        pen = need;
        row = r;
        column = c + 1;
    }
    return bytes;
}

std::size_t least_bytes(const e2e::VtScreen& screen) {
    std::size_t bytes = 0;
    Pen pen;
    for (int row = 1; row <= screen.rows(); ++row) {
        for (int column = 1; column <= screen.columns(); ++column) {
            const e2e::Cell cell = screen.cell(row, column);
            const bool blank = cell.ch == U' ' && !cell.reverse;
            if (blank && cell.bg.is_default) continue;
            // A blank shows its background only: the rest of the pen may stay.
            Pen need = pen;
            need.bg = cell.bg;
            if (!blank) {
                need.fg = cell.fg;
                need.bold = cell.bold;
                need.blink = cell.blink;
                need.reverse = cell.reverse;
                bytes += utf8_length(cell.ch);
            }
            bytes += change_bytes(pen, need);
            pen = need;
        }
    }
    return bytes;
}

}  // namespace bench
