#pragma once

namespace console {

// The sixteen colours of the PC text palette, by number.
namespace colour {
constexpr int black = 0;
constexpr int blue = 1;
constexpr int green = 2;
constexpr int cyan = 3;
constexpr int red = 4;
constexpr int magenta = 5;
constexpr int brown = 6;
constexpr int light_grey = 7;
constexpr int dark_grey = 8;
constexpr int light_blue = 9;
constexpr int light_green = 10;
constexpr int light_cyan = 11;
constexpr int light_red = 12;
constexpr int light_magenta = 13;
constexpr int yellow = 14;
constexpr int white = 15;
}  // namespace colour

// The number ANSI terminals give a PC colour: PC colours run blue-green-red
// in bits 0-2, ANSI's red-green-blue; bit 3, bright, stays. Swapping bits 0
// and 2 is its own inverse, so this also turns an ANSI number into the PC's.
constexpr int ansi_colour(int pc) { return (pc & 8) | (pc & 1) << 2 | (pc & 2) | (pc >> 2 & 1); }

}  // namespace console
