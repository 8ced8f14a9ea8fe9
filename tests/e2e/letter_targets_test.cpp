// What the letter is written to, through the real binary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

constexpr const char* strace = "/usr/bin/strace";

// The system refuses the cut of an existing file (strace injects the failure
// into the real binary): the report shows it, and the old file stays whole.
TEST(LetterTargets, RefusedTruncationLeavesTheOldFile) {
    if (!std::filesystem::exists(strace) ||
        std::system("strace -qq -o /dev/null -e inject=ftruncate:error=EIO true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no strace fault injection here";
    }
    TemporaryFolder dir;
    const std::string old_letter(2000, 'o');
    write_file(dir / "BOARD.APP", old_letter);
    Options options;
    options.binary = strace;
    options.arguments = {"-f", "-qq", "-o", "/dev/null", "-e", "inject=ftruncate:error=EIO", APPLY_BINARY};
    Session s(options);
    ASSERT_TRUE(reach_prompt(s));
    s.send("board.app\r" + typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe();
    EXPECT_EQ(s.screen().span(11, 1, 42), "Please give this number to the author: 57 ");
    EXPECT_TRUE(read_file(dir / "BOARD.APP") == old_letter) << "the old file was written";
}

}  // namespace
}  // namespace e2e
