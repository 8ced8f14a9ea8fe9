#include "host/input/key_strings.h"

#include <gtest/gtest.h>

#include <term.h>

namespace {

// The terminal's description is read by capability name, extended names
// included; function keys past F12 are not taken.
TEST(KeyStrings, LoadsFromTheTerminalDescription) {
    int error = 0;
    if (setupterm("xterm-256color", -1, &error) != 0) GTEST_SKIP() << "no xterm-256color description";
    const host::KeyStrings strings = host::load_key_strings();
    del_curterm(cur_term);
    EXPECT_EQ(strings.at("kcuu1"), "\033OA");
    EXPECT_EQ(strings.at("kf12"), "\033[24~");
    EXPECT_EQ(strings.at("kbs"), "\177");
    EXPECT_EQ(strings.at("kLFT5"), "\033[1;5D");
    EXPECT_EQ(strings.at("kNXT5"), "\033[6;5~");
    EXPECT_FALSE(strings.contains("kf13"));
}

}  // namespace
