// Memory that runs out is error 7 "Out of memory", reported as any failure is:
// status 2 and the line on standard error, the terminal as found.

#include <gtest/gtest.h>

#include <string>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

// A run under a limit on the process's data (`prlimit --data`), standard
// error into a file: the letter and status 0 where the memory suffices, else
// status 2 with the line; never a crash.
TEST(MemoryLimit, EndsWithErrorSevenOrTheLetter) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's own memory does not fit under a data limit";
#endif
    bool reported = false;
    bool written = false;
    for (int limit = 300000; limit <= 500000; limit += 20000) {
        SCOPED_TRACE("data limit " + std::to_string(limit));
        const TemporaryFolder dir;
        Options options;
        options.binary = "/usr/bin/prlimit";
        options.arguments = {"--data=" + std::to_string(limit), APPLY_BINARY};
        options.stderr_path = (dir / "error").string();
        Session s(options);
        s.wait_until([&] { return !s.running() || s.screen().text().find("Quorvane Application") != std::string::npos; });
        if (s.running()) {
            s.key("x");
            ASSERT_TRUE(s.wait_for_text("What Should I call the application file"));
            s.send("board.app\r" + typed_answers());
        }
        const std::optional<Ending> end = s.wait_exit();
        ASSERT_TRUE(end) << "still running\n" << s.screen().text();
        EXPECT_TRUE(terminal_as_found(s));
        const std::string error = read_file(dir / "error");
        if (end->exited(0)) {
            written = true;
            EXPECT_NE(read_file(dir / "BOARD.APP").find("Logon PW           : swordfish\r\n"), std::string::npos);
        } else {
            reported = true;
            EXPECT_TRUE(end->exited(2)) << end->describe() << "\n" << error;
            // Said alone, or of the letter's file when its buffer found no memory.
            EXPECT_TRUE(error == "apply: Out of memory (error 7)\n" || error.ends_with("(Out of memory, error 7)\n"))
                << error;
            EXPECT_EQ(dir.entries(), (std::set<std::string>{"error"}));
        }
    }
    EXPECT_TRUE(reported) << "no limit was too small";
    EXPECT_TRUE(written) << "no limit was large enough";
}

}  // namespace
}  // namespace e2e
