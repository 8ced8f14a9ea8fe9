#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

// Appends the UTF-8 encoding of `ch`.
void append_utf8(std::string& out, char32_t ch);

// The characters that `bytes` spell in UTF-8; none when they are not UTF-8
// (an overlong form, a surrogate, a character cut off or past U+10FFFF).
std::optional<std::u32string> decode_utf8(std::string_view bytes);

}  // namespace console
