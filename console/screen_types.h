#pragma once

#include <cstdint>

#include "console/pc_colours.h"
#include "console/pc_keys.h"

namespace console {

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;
// Line ends scroll rows 1 to window_bottom only.
constexpr int window_bottom = 24;

// Foreground in bits 0-3, background in bits 4-6, blink in bit 7.
using TextAttribute = std::uint8_t;

// Each colour keeps only the bits its field holds.
constexpr TextAttribute text_attribute(int foreground, int background, bool blink = false) {
    return static_cast<TextAttribute>((foreground & 0x0F) | (background & 0x07) << 4 | (blink ? 0x80 : 0));
}
constexpr int foreground_of(TextAttribute attribute) { return attribute & 0x0F; }
constexpr int background_of(TextAttribute attribute) { return attribute >> 4 & 0x07; }
constexpr bool blinks(TextAttribute attribute) { return (attribute & 0x80) != 0; }

// Light grey on black, what the screen starts in.
constexpr TextAttribute default_attribute = text_attribute(colour::light_grey, colour::black);

struct ScreenCell {
    std::uint8_t glyph = ' ';
    TextAttribute attribute = default_attribute;
    bool operator==(const ScreenCell&) const = default;
};

// NUL, the space and 255 all show as an empty cell.
constexpr bool blank_glyph(std::uint8_t glyph) { return glyph == ' ' || glyph == 0 || glyph == 0xFF; }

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

// Enter as the PC keyboard delivers it, and Ctrl-Break.
constexpr KeyEvent enter_key{code::enter, scan::enter};
constexpr KeyEvent ctrl_break_key{0, scan::ctrl_break};

}  // namespace console
