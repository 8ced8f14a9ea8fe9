// A run where /dev/tty cannot be opened: a /dev of its own without it
// (unshare), one where it is refused, no controlling terminal at all. When
// standard input, output or error is a terminal the screen is drawn there;
// a terminal that is there and cannot be set up ends with status 2 and one
// line on standard error (until now each of these ended at once, status 1
// and nothing said).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

struct NoDevTty {
    const char* case_name;
    // The program's command: `sh -c SCRIPT APPLY` inside a mount namespace
    // of its own, or under setsid -w when empty.
    const char* script;
    // The screen is drawn; otherwise this is the one line on standard error.
    const char* error_line;
};

void PrintTo(const NoDevTty& c, std::ostream* out) { *out << c.case_name; }

const NoDevTty cases[] = {
    {"DevOfItsOwn", R"(mount -t tmpfs none /dev && exec "$0")", nullptr},
    {"DevTtyRefused",
     R"(chown 65534 /proc/self/fd/0 && mount -t tmpfs none /dev && mknod -m 000 /dev/tty c 5 0 &&
        exec setpriv --reuid=65534 --regid=65534 --clear-groups "$0")",
     nullptr},
    {"NoControllingTerminal", "", nullptr},
    {"DevTtyNotATerminal", R"(mount --bind /dev/null /dev/tty && exec "$0")",
     "apply: cannot set up the terminal: Inappropriate ioctl for device"},
    {"TerminalCannotBeOpened",
     R"(mount -t tmpfs none /dev && exec setpriv --reuid=65534 --regid=65534 --clear-groups "$0")",
     "apply: cannot set up the terminal: Permission denied"},
};

class WithoutDevTty : public ::testing::TestWithParam<NoDevTty> {};

TEST_P(WithoutDevTty, UsesTheTerminalOfTheStandardStreams) {
    const NoDevTty& c = GetParam();
    const std::string script = c.script;
    if (!script.empty() &&
        (geteuid() != 0 || std::system("unshare -m sh -c 'mount -t tmpfs none /mnt' >/dev/null 2>&1") != 0)) {
        GTEST_SKIP() << "no mount namespaces here";
    }
    TemporaryFolder dir;
    Options options;
    if (script.empty()) {
        options.binary = "/usr/bin/setsid";
        options.arguments = {"-w", APPLY_BINARY};
    } else {
        options.binary = "/usr/bin/unshare";
        options.arguments = {"-m", "sh", "-c", script, APPLY_BINARY};
    }
    Session s(options);
    if (c.error_line != nullptr) {
        const std::optional<Ending> end = s.wait_exit();
        ASSERT_TRUE(end) << "still running\n" << s.screen().text();
        EXPECT_TRUE(end->exited(2)) << end->describe();
        EXPECT_EQ(s.output(), std::string(c.error_line) + "\r\n");
        EXPECT_TRUE(terminal_as_found(s));
        return;
    }
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    s.send("\r");
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(1)) << end->describe();
    EXPECT_TRUE(terminal_given_back(s));
    // Standard error is the screen's terminal: no line on it.
    EXPECT_EQ(s.output().find("apply:"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, WithoutDevTty, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.case_name); });

}  // namespace
}  // namespace e2e
