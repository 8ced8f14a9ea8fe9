#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/signals.h"

namespace host {
namespace {

std::string read_all(int fd) {
    std::string bytes;
    char buffer[256];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 200) > 0) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

class Crash : public ::testing::TestWithParam<int> {};

// A crash puts the terminal's modes back and sends the restore bytes, then
// ends as the crash would have.
TEST_P(Crash, RestoresTheTerminalThenGoesOn) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios found{};
    tcgetattr(slave, &found);
    const int sig = GetParam();
    const pid_t pid = fork();
    if (pid == 0) {
        signals::take_over();
        signals::set_crash_restore(slave, found, "\033[?25h<restored>");
        termios raw = found;
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        if (sig == SIGSEGV) {
            // A real fault, on a page that may not be touched.
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int*>(page) = 1;
        }
        raise(sig);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Killed by the signal, or by a sanitizer's handler that was there before.
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), sig);
    }
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_EQ(after.c_lflag, found.c_lflag);
    EXPECT_EQ(after.c_iflag, found.c_iflag);
    EXPECT_EQ(after.c_oflag, found.c_oflag);
    EXPECT_NE(read_all(master).find("<restored>"), std::string::npos);
    close(master);
    close(slave);
}

INSTANTIATE_TEST_SUITE_P(Signals, Crash, ::testing::Values(SIGABRT, SIGSEGV),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace host
