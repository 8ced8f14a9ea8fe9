#pragma once

#include <cstdint>

// The code-page-437 glyphs the screens are drawn with.
namespace apply::glyph {

constexpr std::uint8_t light_shade = 176;
constexpr std::uint8_t medium_shade = 177;
constexpr std::uint8_t single_horizontal = 196;
constexpr std::uint8_t double_horizontal = 205;
constexpr std::uint8_t double_vertical = 186;
constexpr std::uint8_t double_top_left = 201;
constexpr std::uint8_t double_top_right = 187;
constexpr std::uint8_t double_bottom_left = 200;
constexpr std::uint8_t double_bottom_right = 188;

}  // namespace apply::glyph
