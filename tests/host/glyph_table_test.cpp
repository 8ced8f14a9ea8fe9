#include <gtest/gtest.h>

#include "host/output/glyph_table.h"
#include "host/output/terminal_caps.h"

namespace host {
namespace {

TEST(GlyphTable, Utf8ShowsThePcCharacterSet) {
    const GlyphTable t = make_glyph_table(Charset::utf8, xterm_line_drawing());
    EXPECT_EQ(t[196].bytes, "─");
    EXPECT_EQ(t[205].bytes, "═");
    EXPECT_EQ(t[176].bytes, "░");
    EXPECT_EQ(t[1].bytes, "☺");
    EXPECT_EQ(t[127].bytes, "⌂");
    EXPECT_EQ(t['A'].bytes, "A");
    for (const int blank : {0, 32, 255}) EXPECT_EQ(t[blank].bytes, " ") << blank;
    for (const GlyphBytes& g : t) EXPECT_FALSE(g.line_drawing);
}

TEST(GlyphTable, Cp437SendsCodesRawButNeverAControlCode) {
    const GlyphTable t = make_glyph_table(Charset::cp437, {});
    for (int code = 32; code < 256; ++code) {
        if (code != 127) {
            EXPECT_EQ(t[code].bytes, std::string(1, static_cast<char>(code))) << code;
        }
    }
    for (int code = 0; code < 32; ++code) {
        ASSERT_EQ(t[code].bytes.size(), 1u);
        EXPECT_GE(static_cast<unsigned char>(t[code].bytes[0]), 32) << code;
    }
    EXPECT_GE(static_cast<unsigned char>(t[127].bytes[0]), 32);
}

TEST(GlyphTable, OtherCharsetsUseTheTerminalsLineDrawingOrAscii) {
    const GlyphTable with = make_glyph_table(Charset::other, xterm_line_drawing());
    EXPECT_EQ(with[205].bytes, "q");
    EXPECT_TRUE(with[205].line_drawing);
    EXPECT_EQ(with[201].bytes, "l");
    EXPECT_EQ(with[186].bytes, "x");
    EXPECT_EQ(with[177].bytes, "a");
    EXPECT_FALSE(with['q'].line_drawing);
    // A terminal's own characters for the set (acsc pairs) are what is sent.
    const GlyphTable linux_like = make_glyph_table(Charset::other, {{'q', '\xC4'}});
    EXPECT_EQ(linux_like[196].bytes, "\xC4");
    EXPECT_EQ(linux_like[186].bytes, "|");
    EXPECT_FALSE(linux_like[186].line_drawing);

    const GlyphTable without = make_glyph_table(Charset::other, {});
    const std::pair<int, char> stand_ins[] = {{196, '-'}, {205, '='}, {186, '|'}, {201, '+'}, {176, '#'},
                                              {130, 'e'}, {0, ' '},   {255, ' '}, {'z', 'z'}};
    for (const auto& [code, ascii] : stand_ins) EXPECT_EQ(without[code].bytes, std::string(1, ascii)) << code;
    for (int code = 0; code < 256; ++code) {
        ASSERT_EQ(without[code].bytes.size(), 1u) << code;
        const auto ch = static_cast<unsigned char>(without[code].bytes[0]);
        EXPECT_TRUE(ch >= 32 && ch < 127) << code;
    }
}

}  // namespace
}  // namespace host
