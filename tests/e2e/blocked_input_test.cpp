#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/harness.h"
#include "support/files.h"

namespace e2e {
namespace {

// Standard input from a pipe that stays open and silent: the run waits for a
// byte, but the terminal's signals still end it and give the terminal back.
TEST(BlockedStandardInput, EndingSignalStillEndsTheRun) {
    const testing_support::TemporaryFolder dir;
    const std::string fifo = (dir / "answers").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open for writing, so the program's reads neither end nor fail.
    const int writer = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);

    Options options;
    options.stdin_path = fifo;
    Session s(options);
    ASSERT_TRUE(s.wait_for_text("Quorvane Application"));
    s.key("x");
    ASSERT_TRUE(s.wait_for_text("What Should I call the application file"));
    ASSERT_TRUE(s.wait_until([&] { return s.waiting_for_input(); }));
    s.signal(SIGTERM);
    const std::optional<Ending> ending = s.wait_exit(2s);
    ASSERT_TRUE(ending) << "the run waited on standard input through SIGTERM";
    EXPECT_TRUE(ending->killed_by(SIGTERM)) << ending->describe();
    EXPECT_TRUE(same_modes(s.modes(), s.modes_before())) << describe_modes(s.modes());

    ::close(writer);
}

}  // namespace
}  // namespace e2e
