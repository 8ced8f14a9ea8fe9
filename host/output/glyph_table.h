#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "host/output/charset.h"

namespace host {

// The bytes that show one code-page-437 glyph on the terminal.
struct GlyphBytes {
    std::string bytes;
    // Sent in the terminal's line-drawing set (between smacs and rmacs).
    bool line_drawing = false;
};

using GlyphTable = std::array<GlyphBytes, 256>;

// UTF-8 of each glyph's Unicode form, the code itself for a code-page-437
// terminal, and otherwise the terminal's line drawing (`acs`: VT100 character
// -> terminal character) or a plain ASCII stand-in.
GlyphTable make_glyph_table(Charset charset, const std::map<char, char>& acs);

}  // namespace host
