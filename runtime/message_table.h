#pragma once

#include <cstdint>
#include <string_view>

namespace runtime {

// The text of a code: class 0 numbers read their class-16 entry; a code
// without an entry reads "Unprintable error".
std::string_view message_text(std::uint16_t code);

}  // namespace runtime
