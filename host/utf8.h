#pragma once

#include <string>

namespace host {

// Appends the UTF-8 encoding of `ch`.
void append_utf8(std::string& out, char32_t ch);

}  // namespace host
