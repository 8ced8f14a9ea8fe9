// The terminal changing hands under job control: a session leader (a shell,
// a board) that takes its terminal back from the program gets the keys typed
// after, and the program, no longer in the foreground, stops when it reads.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the leader saw: the bytes it read once it had the terminal back, and
// whether the program had stopped by then.
struct LeaderReport {
    char typed[16] = {};
    bool program_stopped = false;
};

int milliseconds_left(Clock::time_point until) {
    return static_cast<int>(std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count()));
}

// In the leader: the program started as a foreground job on `tty`, the
// terminal taken back after `hand_over`, then read from `read_after` on for
// up to 2 s.
[[noreturn]] void lead(int tty, int report_fd, std::chrono::milliseconds hand_over,
                       std::chrono::milliseconds read_after) {
    setsid();
    ioctl(tty, TIOCSCTTY, 0);
    // A shell taking its terminal back is in the background for that moment.
    std::signal(SIGTTOU, SIG_IGN);
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        while (tcgetpgrp(tty) != getpid()) usleep(1000);
        std::signal(SIGTTOU, SIG_DFL);
        dup2(tty, 0);
        dup2(tty, 1);
        dup2(tty, 2);
        close(tty);
        close(report_fd);
        char term[] = "TERM=xterm-256color";
        char locale[] = "LC_ALL=C.UTF-8";
        char* envp[] = {term, locale, nullptr};
        char* argv[] = {const_cast<char*>(APPLY_BINARY), nullptr};
        execve(APPLY_BINARY, argv, envp);
        _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(tty, job);
    std::this_thread::sleep_for(hand_over);
    tcsetpgrp(tty, getpgrp());
    // A descriptor of its own that does not block: a read that loses the
    // bytes to the program must not hang the leader.
    const int own = open("/dev/tty", O_RDONLY | O_NONBLOCK);
    std::this_thread::sleep_for(read_after - hand_over);
    LeaderReport report;
    std::size_t got = 0;
    const auto until = Clock::now() + 2s;
    pollfd fd{own, POLLIN, 0};
    while (got < 5 && poll(&fd, 1, milliseconds_left(until)) > 0) {
        const ssize_t n = read(own, report.typed + got, sizeof report.typed - 1 - got);
        if (n > 0) got += static_cast<std::size_t>(n);
        else usleep(10000);
    }
    int status = 0;
    const auto stopped_by = Clock::now() + 1s;
    while (waitpid(job, &status, WUNTRACED | WNOHANG) == 0 && Clock::now() < stopped_by) usleep(10000);
    report.program_stopped = WIFSTOPPED(status) && WSTOPSIG(status) == SIGTTIN;
    [[maybe_unused]] const ssize_t n = write(report_fd, &report, sizeof report);
    kill(job, SIGKILL);
    waitpid(job, &status, 0);
    _exit(0);
}

// When the leader reads: at once, already waiting when the key comes, or a
// while after it.
struct LeaderReads {
    std::chrono::milliseconds from;
    const char* name;
};

class Foreground : public ::testing::TestWithParam<LeaderReads> {};

// The program waits at the file-name prompt when the leader takes the
// terminal back at 3 s: "hello", typed at 3.3 s, is the leader's. A program
// that looks at the key before the leader reads it stops on SIGTTIN.
TEST_P(Foreground, KeysTypedAfterTheLeaderTookTheTerminalBackAreTheLeaders) {
    const std::chrono::milliseconds read_from = GetParam().from;
    int master = -1;
    int tty = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master, &tty, nullptr, nullptr, &size), 0);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const auto start = Clock::now();
    const pid_t leader = fork();
    if (leader == 0) {
        close(master);
        close(report[0]);
        lead(tty, report[1], 3s, read_from);
    }
    close(tty);
    close(report[1]);
    fcntl(master, F_SETFL, O_NONBLOCK);
    // The screen is read and dropped, so that the program never waits to write.
    const auto drain_until = [master](Clock::time_point until) {
        char buffer[4096];
        pollfd fd{master, POLLIN, 0};
        while (poll(&fd, 1, milliseconds_left(until)) >= 0 && Clock::now() < until) {
            while (read(master, buffer, sizeof buffer) > 0) {
            }
        }
    };
    drain_until(start + 1s);
    // Past the title screen, to the prompt, which waits for keys alone.
    ASSERT_EQ(write(master, "x", 1), 1);
    drain_until(start + 3300ms);
    ASSERT_EQ(write(master, "hello", 5), 5);
    LeaderReport seen;
    pollfd fd{report[0], POLLIN, 0};
    ASSERT_GT(poll(&fd, 1, 5000), 0);
    ASSERT_EQ(read(report[0], &seen, sizeof seen), static_cast<ssize_t>(sizeof seen));
    int status = 0;
    waitpid(leader, &status, 0);
    close(report[0]);
    close(master);
    EXPECT_STREQ(seen.typed, "hello");
    // Reading at once, the leader may take the key before the program sees it.
    if (read_from > 3300ms) {
        EXPECT_TRUE(seen.program_stopped) << "the program did not stop on SIGTTIN";
    }
}

INSTANTIATE_TEST_SUITE_P(Leader, Foreground,
                         ::testing::Values(LeaderReads{3000ms, "ReadingAtOnce"},
                                           LeaderReads{3600ms, "ReadingAfterTheKey"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
