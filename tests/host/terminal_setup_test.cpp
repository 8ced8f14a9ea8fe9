#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "host/process/terminal_setup.h"

namespace host {
namespace {

// The terminal set up counts under each of its names (its master side
// stands for it too); a file, a pipe and another terminal never do.
TEST(TerminalSetUp, IsKnownUnderEachOfItsNames) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int other_master = -1;
    int other_slave = -1;
    ASSERT_EQ(openpty(&other_master, &other_slave, nullptr, nullptr, nullptr), 0);
    ASSERT_FALSE(setup_terminal(slave, "").failed());
    const int again = open(ptsname(master), O_RDWR | O_NOCTTY);
    const int file = open("/dev/null", O_RDWR);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    EXPECT_TRUE(is_terminal_set_up(slave));
    EXPECT_TRUE(is_terminal_set_up(again));
    EXPECT_TRUE(is_terminal_set_up(master));
    EXPECT_FALSE(is_terminal_set_up(other_slave));
    EXPECT_FALSE(is_terminal_set_up(file));
    EXPECT_FALSE(is_terminal_set_up(ends[0]));
    restore_terminal();
    for (const int fd : {file, ends[0], ends[1], again, master, slave, other_master, other_slave}) close(fd);
}

}  // namespace
}  // namespace host
