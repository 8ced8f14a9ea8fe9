#include "bench/least_bytes.h"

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

}  // namespace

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
