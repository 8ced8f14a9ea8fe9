#pragma once

#include <cstdint>

// The PC keyboard's numbers: the character codes of the control keys and the
// scan codes of the extended keys.
namespace console {

// Ctrl with a letter, or with one of @ [ \ ] ^ _, gives that character's code less 64.
constexpr std::uint8_t ctrl(char key) { return static_cast<std::uint8_t>(key - '@'); }

namespace code {
constexpr std::uint8_t backspace = ctrl('H');
constexpr std::uint8_t tab = ctrl('I');
constexpr std::uint8_t ctrl_enter = ctrl('J');
constexpr std::uint8_t enter = ctrl('M');
constexpr std::uint8_t escape = ctrl('[');
}  // namespace code

// The codes that act when written to the screen instead of showing a glyph.
namespace control {
constexpr std::uint8_t bell = 7;
constexpr std::uint8_t backspace = 8;  // on standard output only
constexpr std::uint8_t tab = 9;
constexpr std::uint8_t line_feed = 10;
constexpr std::uint8_t home = 11;
constexpr std::uint8_t clear = 12;
constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t cursor_right = 28;
constexpr std::uint8_t cursor_left = 29;
constexpr std::uint8_t cursor_up = 30;
constexpr std::uint8_t cursor_down = 31;
}  // namespace control

namespace scan {
constexpr std::uint8_t ctrl_break = 0;
constexpr std::uint8_t ctrl_2 = 3;  // the key whose character code is 0
// Ordinary keys carry a scan code too; the line editor goes by their code.
constexpr std::uint8_t escape = 1;
constexpr std::uint8_t backspace = 14;
constexpr std::uint8_t tab = 15;
constexpr std::uint8_t enter = 28;
constexpr std::uint8_t shift_tab = tab;
constexpr std::uint8_t home = 71;
constexpr std::uint8_t up = 72;
constexpr std::uint8_t page_up = 73;
constexpr std::uint8_t left = 75;
constexpr std::uint8_t right = 77;
constexpr std::uint8_t end = 79;
constexpr std::uint8_t down = 80;
constexpr std::uint8_t page_down = 81;
constexpr std::uint8_t insert = 82;
constexpr std::uint8_t del = 83;
constexpr std::uint8_t ctrl_print_screen = 114;
constexpr std::uint8_t ctrl_left = 115;
constexpr std::uint8_t ctrl_right = 116;
constexpr std::uint8_t ctrl_end = 117;
constexpr std::uint8_t ctrl_page_down = 118;
constexpr std::uint8_t ctrl_home = 119;
constexpr std::uint8_t ctrl_page_up = 132;
// F1 to F10 run on from these, F11 and F12 from the others.
constexpr std::uint8_t f1 = 59;
constexpr std::uint8_t f10 = f1 + 9;
constexpr std::uint8_t shift_f1 = 84;
constexpr std::uint8_t ctrl_f1 = 94;
constexpr std::uint8_t alt_f1 = 104;
constexpr std::uint8_t alt_f10 = alt_f1 + 9;
constexpr std::uint8_t f11 = 133;
constexpr std::uint8_t f12 = f11 + 1;
constexpr std::uint8_t shift_f11 = 135;
constexpr std::uint8_t ctrl_f11 = 137;
constexpr std::uint8_t alt_f11 = 139;
constexpr std::uint8_t alt_f12 = alt_f11 + 1;
// Alt with the keys of a keyboard row run on from its first key: Q to P, A to
// L, Z to M, and 1 to 0 with minus and equals.
constexpr std::uint8_t alt_q = 16;
constexpr std::uint8_t alt_p = alt_q + 9;
constexpr std::uint8_t alt_a = 30;
constexpr std::uint8_t alt_l = alt_a + 8;
constexpr std::uint8_t alt_z = 44;
constexpr std::uint8_t alt_m = alt_z + 6;
constexpr std::uint8_t alt_1 = 120;
constexpr std::uint8_t alt_equals = alt_1 + 11;
}  // namespace scan

constexpr bool scan_in(std::uint8_t scan, std::uint8_t first, std::uint8_t last) {
    return scan >= first && scan <= last;
}

// Whether an extended key's scan code is one of the PC keyboard table.
constexpr bool known_scan(std::uint8_t scan) {
    return scan == scan::ctrl_2 || scan == scan::shift_tab || scan_in(scan, scan::alt_q, scan::alt_p) ||
           scan_in(scan, scan::alt_a, scan::alt_l) || scan_in(scan, scan::alt_z, scan::alt_m) ||
           scan_in(scan, scan::f1, scan::f10) || scan_in(scan, scan::home, scan::page_up) || scan == scan::left ||
           scan == scan::right || scan_in(scan, scan::end, scan::alt_f12);
}

}  // namespace console
