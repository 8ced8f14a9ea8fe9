#pragma once

#include <cstdint>

namespace console {

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;
// Line ends scroll rows 1 to window_bottom only.
constexpr int window_bottom = 24;

// Foreground in bits 0-3, background in bits 4-6, blink in bit 7.
using TextAttribute = std::uint8_t;

struct ScreenCell {
    std::uint8_t glyph = ' ';
    TextAttribute attribute = 7;
    bool operator==(const ScreenCell&) const = default;
};

// Rows and columns from 1; column 81 stands just past the right edge.
struct CursorPosition {
    int row = 1;
    int column = 1;
    bool operator==(const CursorPosition&) const = default;
};

enum class CursorShape { underline, half_block };

// One keystroke: character code (0 for an extended key) and PC scan code.
// Ctrl-Break is code 0, scan 0.
struct KeyEvent {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    bool operator==(const KeyEvent&) const = default;
};

// Whether an extended key's scan code is one of the PC keyboard table.
constexpr bool known_scan(std::uint8_t scan) {
    return scan == 3 || scan == 15 || (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) ||
           (scan >= 44 && scan <= 50) || (scan >= 59 && scan <= 68) || (scan >= 71 && scan <= 73) ||
           scan == 75 || scan == 77 || (scan >= 79 && scan <= 140);
}

}  // namespace console
