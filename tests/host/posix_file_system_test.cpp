#include "host/posix_file_system.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::Charset;

// Names of code-page-437 bytes as the host spells them.
TEST(PosixFileSystem, SpellsNamesInTheLocalesEncoding) {
    const struct {
        Charset charset;
        std::string name;
        std::string spelled;
    } cases[] = {
        {Charset::utf8, "BOARD.APP", "BOARD.APP"},
        {Charset::utf8, "B\x81.APP", "B\xc3\xbc.APP"},
        {Charset::utf8, "\x9a\xe1\x7f", "\xc3\x9c\xc3\x9f\x7f"},
        {Charset::utf8, "\xc4\xff", "\xe2\x94\x80\xc2\xa0"},
        {Charset::cp437, "B\x81.APP", "B\x81.APP"},
        {Charset::other, "B\x81.APP", "B\x81.APP"},
    };
    for (const auto& c : cases) {
        host::PosixFileSystem file_system(c.charset);
        EXPECT_EQ(file_system.host_name(c.name), c.spelled) << c.name;
    }
}

}  // namespace
