#include "console/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(DecodeUtf8, SpellsCharactersOrNothing) {
    const struct {
        std::string bytes;
        std::optional<std::u32string> characters;
    } cases[] = {
        {"", U""},
        {"a\r\x1b", U"a\r\x1b"},
        {"Ren\xc3\xa9" "e", U"Renée"},
        {"\xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf", U"€ 😀 \U0010FFFF"},
        {"\xcd\xbb", U"\u037B"},  // two box-drawing glyphs of code page 437
        {"Ren\x82" "e", std::nullopt},
        {"\xc3", std::nullopt},
        {"\xe2\x82", std::nullopt},
        {"\xc3" "a", std::nullopt},
        {"\x80", std::nullopt},
        {"\xc0\x80", std::nullopt},
        {"\xc1\xbf", std::nullopt},
        {"\xe0\x80\xaf", std::nullopt},
        {"\xf0\x8f\xbf\xbf", std::nullopt},
        {"\xed\xa0\x80", std::nullopt},
        {"\xf4\x90\x80\x80", std::nullopt},
        {"\xf5\x80\x80\x80", std::nullopt},
        {"\xff", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(console::decode_utf8(c.bytes), c.characters);
    }
}

}  // namespace
