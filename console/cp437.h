#pragma once

#include <cstdint>
#include <optional>

namespace console {

// The Unicode character a code-page-437 glyph shows as. Codes 1-31 and 127
// are the PC's graphic forms; 0, 32 and 255 are blanks.
char32_t cp437_to_unicode(std::uint8_t code);

// The code-page-437 code of a Unicode character, if the code page has it.
std::optional<std::uint8_t> unicode_to_cp437(char32_t ch);

// The character a typed Unicode character enters: none when the code page
// lacks it, or has it only as the picture of a control code, which would act
// as that control key.
std::optional<std::uint8_t> typed_character(char32_t ch);

}  // namespace console
