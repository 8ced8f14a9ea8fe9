#include "console/cp437.h"

#include <array>

namespace console {
namespace {

constexpr std::array<char32_t, 256> make_table() {
    constexpr char32_t low[32] = {
        U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
        U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼'};
    constexpr char32_t high[128] = {
        U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
        U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
        U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
        U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
        U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
        U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
        U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
        U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U' '};
    std::array<char32_t, 256> table{};
    for (int i = 0; i < 32; ++i) table[i] = low[i];
    for (int i = 32; i < 127; ++i) table[i] = static_cast<char32_t>(i);
    table[127] = U'⌂';
    for (int i = 0; i < 128; ++i) table[128 + i] = high[i];
    return table;
}

constexpr std::array<char32_t, 256> glyphs = make_table();

}  // namespace

char32_t cp437_to_unicode(std::uint8_t code) { return glyphs[code]; }

std::optional<std::uint8_t> unicode_to_cp437(char32_t ch) {
    if (ch == U'\u00A0') return 255;
    if (ch < 128) return static_cast<std::uint8_t>(ch);
    for (int code = 1; code < 255; ++code) {
        if (glyphs[code] == ch) return static_cast<std::uint8_t>(code);
    }
    return std::nullopt;
}

std::optional<std::uint8_t> typed_character(char32_t ch) {
    const std::optional<std::uint8_t> code = unicode_to_cp437(ch);
    if (!code || *code < 32) return std::nullopt;
    return code;
}

}  // namespace console
