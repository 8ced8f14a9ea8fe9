/*
 * Builds the table that gives, for each code-page-437 byte, what is sent to show it. For a
 * terminal that takes neither UTF-8 nor code page 437, a glyph first becomes a VT100 line-drawing
 * character, which `acs` turns into the terminal's own; failing either step, one ASCII character
 * stands in. The fallback exists for every code, so no entry is left empty there.
 */
#include "host/output/glyph_table.h"

#include <string_view>
#include <utility>

#include "console/cp437.h"
#include "console/utf8.h"

namespace host {
namespace {

// Plain ASCII look-alikes of codes 0-31 and 128-255, in code order.
constexpr std::string_view ascii_low = " @@****.#o#mfdd*><|!PS-|^v><L-^v";
constexpr std::string_view ascii_high =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";

// The two strings must stay 32 and 128 characters long, as nothing checks the index. A high code
// has 128 taken off: 0xE1 (225) reads index 97, which is 'B'.
char ascii_stand_in(std::uint8_t code) {
    if (code < 32) return ascii_low[code];
    if (code == 127) return '^';
    if (code < 128) return static_cast<char>(code);
    return ascii_high[code - 128];
}

// The VT100 line-drawing character for a glyph, or 0.
char vt100_line_drawing(std::uint8_t code) {
    constexpr std::pair<std::string_view, char> groups[] = {
        {"\xB3\xBA", 'x'},         {"\xC4\xCD", 'q'},         {"\xDA\xC9\xD5\xD6", 'l'},
        {"\xBF\xBB\xB7\xB8", 'k'}, {"\xC0\xC8\xD3\xD4", 'm'}, {"\xD9\xBC\xBD\xBE", 'j'},
        {"\xC3\xCC\xC6\xC7", 't'}, {"\xB4\xB9\xB5\xB6", 'u'}, {"\xC2\xCB\xD1\xD2", 'w'},
        {"\xC1\xCA\xCF\xD0", 'v'}, {"\xC5\xCE\xD7\xD8", 'n'}, {"\xB0\xB1\xB2", 'a'},
        {"\xDB", '0'},             {"\xF8", 'f'},             {"\xF1", 'g'},
        {"\xF9\xFA\x07", '~'},     {"\xF3", 'y'},             {"\xF2", 'z'},
        {"\xE3", '{'},             {"\x9C", '}'},             {"\x04", '`'},
        {"\x18\x1E", '-'},         {"\x19\x1F", '.'},         {"\x1A\x10", '+'},
        {"\x1B\x11", ','},
    };
    for (const auto& [codes, vt100] : groups) {
        // The cast gives the code the same value as the literals' characters even where char is
        // signed. Code 0 is in no group, since each view ends before its literal's null.
        if (codes.find(static_cast<char>(code)) != std::string_view::npos) return vt100;
    }
    return 0;
}

GlyphBytes other_charset_glyph(std::uint8_t code, const std::map<char, char>& acs) {
    // The shades are all the checker board: terminfo's board of squares ('h')
    // is drawn by terminals as the set's newline symbol.
    const char vt100 = vt100_line_drawing(code);
    // A line-drawing character counts only if the terminal lists it: 0xC9 gives 'l', and with no
    // 'l' in `acs` it is sent as '+'.
    if (vt100 != 0) {
        if (const auto it = acs.find(vt100); it != acs.end()) return {std::string(1, it->second), true};
    }
    return {std::string(1, ascii_stand_in(code)), false};
}

}  // namespace

GlyphTable make_glyph_table(Charset charset, const std::map<char, char>& acs) {
    GlyphTable table;
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would not
    // end.
    for (int i = 0; i < 256; ++i) {
        const auto code = static_cast<std::uint8_t>(i);
        switch (charset) {
        case Charset::utf8:
            table[i] = {{}, false};
            console::append_utf8(table[i].bytes, console::cp437_to_unicode(code));
            break;
        case Charset::cp437:
            // The control codes would act instead of showing: stand-ins for those.
            table[i] = {std::string(1, code < 32 || code == 127 ? ascii_stand_in(code) : static_cast<char>(code)),
                        false};
            break;
        case Charset::other:
            table[i] = other_charset_glyph(code, acs);
            break;
        }
    }
    return table;
}

}  // namespace host
