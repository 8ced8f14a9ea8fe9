#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "host/redirection.h"

namespace host {
namespace {

TEST(Redirection, OnlyTheControllingTerminalCountsAsTheConsole) {
    // A file and a pipe are never the console.
    const int file = open("/dev/null", O_RDWR);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    EXPECT_FALSE(is_controlling_terminal(file));
    EXPECT_FALSE(is_controlling_terminal(ends[0]));
    // Nor is a terminal that is not this process's own.
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(is_controlling_terminal(slave));
    EXPECT_FALSE(is_controlling_terminal(master));
    for (const int fd : {file, ends[0], ends[1], master, slave}) close(fd);
}

}  // namespace
}  // namespace host
