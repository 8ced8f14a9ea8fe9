#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <type_traits>
#include <sys/mman.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "host/link/event_loop.h"
#include "host/process/signals.h"
#include "host/process/terminal_setup.h"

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

// A child process on a fresh pseudo-terminal; `body` runs in it after the
// take-over and the set-up (given the terminal when it takes an int), and its
// status is what waitpid reports.
struct Child {
    int status = 0;
    termios found{};
    termios after{};
    std::string output;
};

template <typename Body>
Child run_child(Body body) {
    Child child;
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::abort();
    tcgetattr(slave, &child.found);
    const pid_t pid = fork();
    if (pid == 0) {
        signals::take_over();
        setup_terminal(slave, "\033[?25h<restored>");
        if constexpr (std::is_invocable_v<Body, int>) {
            body(slave);
        } else {
            body();
        }
        _exit(0);
    }
    waitpid(pid, &child.status, 0);
    tcgetattr(slave, &child.after);
    child.output = read_all(master);
    close(master);
    close(slave);
    return child;
}

// The signals noted since the last look, as the event loop is handed them.
std::vector<int> delivered(signals::Deliver what = signals::Deliver::all) {
    struct Collect : signals::Receiver {
        std::vector<int> signals;
        void relayed(int sig) override { signals.push_back(sig); }
    } collect;
    signals::deliver(collect, what);
    return collect.signals;
}

void expect_given_back(const Child& child) {
    EXPECT_EQ(child.after.c_lflag, child.found.c_lflag);
    EXPECT_EQ(child.after.c_iflag, child.found.c_iflag);
    EXPECT_EQ(child.after.c_oflag, child.found.c_oflag);
    EXPECT_NE(child.output.find("<restored>"), std::string::npos);
}

class EndsTheRun : public ::testing::TestWithParam<int> {};

// A crash, or an ending signal that acts at once (not deferred), puts the
// terminal's modes back and sends the restore bytes, then ends the process
// as the signal would have.
TEST_P(EndsTheRun, AfterTheTerminalIsGivenBack) {
    const int sig = GetParam();
    const Child child = run_child([sig] {
        if (sig == SIGSEGV) {
            // A real fault, on a page that may not be touched.
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int*>(page) = 1;
        }
        raise(sig);
    });
    // Killed by the signal, or by a sanitizer's handler that was there before.
    EXPECT_FALSE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.status;
    if (WIFSIGNALED(child.status)) {
        EXPECT_EQ(WTERMSIG(child.status), sig);
    }
    expect_given_back(child);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndsTheRun,
                         ::testing::Values(SIGABRT, SIGSEGV, SIGTERM, SIGUSR1, SIGALRM, SIGXCPU, SIGTRAP, SIGPWR,
                                           SIGRTMIN, SIGRTMAX),
                         [](const auto& info) {
                             const int sig = info.param;
                             if (sig >= SIGRTMIN) return "RT" + std::to_string(sig - SIGRTMIN);
                             return std::string(sigabbrev_np(sig));
                         });

// A write to a pipe whose reader has gone fails with EPIPE; the process goes on.
TEST(Signals, BrokenPipeIsAFailedWrite) {
    const Child child = run_child([] {
        int ends[2];
        if (pipe(ends) != 0) _exit(3);
        close(ends[0]);
        if (write(ends[1], "x", 1) != -1 || errno != EPIPE) _exit(4);
        restore_terminal();
    });
    ASSERT_TRUE(WIFEXITED(child.status)) << child.status;
    EXPECT_EQ(WEXITSTATUS(child.status), 0);
    expect_given_back(child);
}

// An ending signal that came while the loop takes the signals and was not
// delivered acts as soon as the loop stops taking them, as though it came
// then; an event, or an ending signal delivered to the loop, does not.
TEST(Signals, WaitingEndingActsWhenDeferralEnds) {
    const Child waiting = run_child([] {
        {
            const signals::LoopTakesSignals loop;
            raise(SIGTERM);
        }
        _exit(5);
    });
    ASSERT_TRUE(WIFSIGNALED(waiting.status)) << waiting.status;
    EXPECT_EQ(WTERMSIG(waiting.status), SIGTERM);
    expect_given_back(waiting);

    const Child taken = run_child([] {
        {
            const signals::LoopTakesSignals loop;
            raise(SIGWINCH);
            raise(SIGTERM);
            if (delivered() != std::vector<int>{SIGTERM, SIGWINCH}) _exit(3);
            raise(SIGWINCH);
        }
        restore_terminal();
    });
    ASSERT_TRUE(WIFEXITED(taken.status)) << taken.status;
    EXPECT_EQ(WEXITSTATUS(taken.status), 0);
    expect_given_back(taken);
}

// A second ending signal while the first gives the terminal back, which
// waits on a terminal that does not read, comes after it: the modes are put
// back whichever signal ends the process.
TEST(Signals, SecondSignalWaitsForTheRestore) {
    const Child child = run_child([](int tty) {
        fcntl(tty, F_SETFL, fcntl(tty, F_GETFL) | O_NONBLOCK);
        const std::string block(4096, 'x');
        while (write(tty, block.data(), block.size()) > 0) {
        }
        const itimerval soon{{0, 0}, {0, 50000}};
        setitimer(ITIMER_REAL, &soon, nullptr);
        raise(SIGTERM);
        _exit(5);
    });
    ASSERT_TRUE(WIFSIGNALED(child.status)) << child.status;
    EXPECT_TRUE(WTERMSIG(child.status) == SIGTERM || WTERMSIG(child.status) == SIGALRM) << WTERMSIG(child.status);
    EXPECT_EQ(child.after.c_lflag, child.found.c_lflag);
    EXPECT_EQ(child.after.c_iflag, child.found.c_iflag);
    EXPECT_EQ(child.after.c_oflag, child.found.c_oflag);
}

// While the letter is held an ending signal waits, for the event loop too;
// once the hold is released it acts at once without a loop, and with one it
// is the loop's again.
TEST(Signals, HeldEndingWaitsUntilTheRelease) {
    const Child alone = run_child([](int tty) {
        std::optional<signals::EndingsHeld> held(std::in_place);
        raise(SIGTERM);
        { const signals::EndingsHeld inner; }
        [[maybe_unused]] const ssize_t n = write(tty, "<held>", 6);
        held.reset();
        _exit(5);
    });
    ASSERT_TRUE(WIFSIGNALED(alone.status)) << alone.status;
    EXPECT_EQ(WTERMSIG(alone.status), SIGTERM);
    EXPECT_NE(alone.output.find("<held>"), std::string::npos) << "ended before the last release";
    expect_given_back(alone);

    const Child looped = run_child([] {
        const signals::LoopTakesSignals loop;
        std::optional<signals::EndingsHeld> held(std::in_place);
        raise(SIGWINCH);
        raise(SIGTERM);
        if (delivered() != std::vector<int>{SIGWINCH}) _exit(3);
        held.reset();
        if (delivered() != std::vector<int>{SIGTERM}) _exit(4);
        restore_terminal();
    });
    ASSERT_TRUE(WIFEXITED(looped.status)) << looped.status;
    EXPECT_EQ(WEXITSTATUS(looped.status), 0);
    expect_given_back(looped);
}

// A blocking call that is still running after about a second lets a waiting
// ending signal act in it; a short one leaves it waiting.
TEST(Signals, BlockingCallOverASecondLetsTheSignalAct) {
    const Child child = run_child([](int tty) {
        const signals::LoopTakesSignals loop;
        {
            const signals::BlockingCall call;
            raise(SIGTERM);
            usleep(100000);
        }
        [[maybe_unused]] const ssize_t n = write(tty, "<waited>", 8);
        {
            const signals::BlockingCall call;
            for (int i = 0; i < 50; ++i) usleep(100000);
        }
        _exit(5);
    });
    ASSERT_TRUE(WIFSIGNALED(child.status)) << child.status;
    EXPECT_EQ(WTERMSIG(child.status), SIGTERM);
    EXPECT_NE(child.output.find("<waited>"), std::string::npos) << "the short call let it act";
    expect_given_back(child);
}

// A stop in the start-up, before the event loop takes the signals, gives the
// terminal back and, once continued, takes it again; the stop after it does
// the same (until now the first stop gave up the handler for the run).
TEST(Signals, StopInTheStartUpKeepsStopsHandled) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios found{};
    tcgetattr(slave, &found);
    const pid_t pid = fork();
    if (pid == 0) {
        // A job of its own, whose stops are not discarded as an orphan's.
        setpgid(0, 0);
        signals::take_over();
        setup_terminal(slave, "<restored>");
        for (int stop = 0; stop < 2; ++stop) {
            raise(SIGTSTP);
            termios now{};
            tcgetattr(slave, &now);
            if ((now.c_lflag & ICANON) != 0) _exit(3);
        }
        restore_terminal();
        _exit(0);
    }
    for (int stop = 0; stop < 2; ++stop) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
        ASSERT_TRUE(WIFSTOPPED(status)) << "stop " << stop << ": " << status;
        termios stopped{};
        tcgetattr(slave, &stopped);
        EXPECT_EQ(stopped.c_lflag, found.c_lflag) << "stop " << stop;
        EXPECT_EQ(stopped.c_iflag, found.c_iflag) << "stop " << stop;
        EXPECT_NE(read_all(master).find("<restored>"), std::string::npos) << "stop " << stop;
        kill(pid, SIGCONT);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(master);
    close(slave);
}

// Each event is delivered once however often it came, in a fixed order, and
// the ending first; a storm of events, more than the self-pipe holds, loses
// no ending signal (until now one byte a signal went into the pipe, and once
// it was full the ending's was dropped). Delivering the endings alone leaves
// the events noted.
TEST(Signals, AStormOfEventsIsDeliveredOnceAndKeepsTheEnding) {
    const Child child = run_child([] {
        const signals::LoopTakesSignals loop;
        for (int i = 0; i < 70000; ++i) raise(SIGWINCH);
        raise(SIGCONT);
        raise(SIGINT);
        raise(SIGTERM);
        if (delivered(signals::Deliver::endings) != std::vector<int>{SIGTERM}) _exit(3);
        if (delivered() != std::vector<int>{SIGINT, SIGCONT, SIGWINCH}) _exit(4);
        if (!delivered().empty()) _exit(5);
        // The self-pipe is empty again: nothing wakes a wait.
        pollfd pipe{signals::pipe_fd(), POLLIN, 0};
        if (poll(&pipe, 1, 0) != 0) _exit(6);
        restore_terminal();
    });
    ASSERT_TRUE(WIFEXITED(child.status)) << child.status;
    EXPECT_EQ(WEXITSTATUS(child.status), 0);
}

// A signal found ignored is not taken over: it stays ignored.
TEST(Signals, FoundIgnoredStaysIgnored) {
    const Child child = run_child([] {
        signals::give_back();
        std::signal(SIGUSR1, SIG_IGN);
        signals::take_over();
        raise(SIGUSR1);
        restore_terminal();
    });
    ASSERT_TRUE(WIFEXITED(child.status)) << child.status;
    EXPECT_EQ(WEXITSTATUS(child.status), 0);
    expect_given_back(child);
}

// The event loop looks at the signals noted when its wait finds the self-pipe
// readable. A look at the endings alone, as a write that the pipe interrupted
// makes, empties the pipe: the events it leaves are the next wait's all the
// same.
TEST(Signals, TheEventLoopTakesTheEventsThatALookAtTheEndingsLeft) {
    const Child child = run_child([] {
        struct Resizes final : EventLoop::Events {
            int count = 0;
            void signal(int) override { _exit(3); }
            void resized() override { ++count; }
        } resizes;
        const signals::LoopTakesSignals loop_takes;
        EventLoop loop(nullptr, nullptr, {}, resizes);
        const auto soon = [] { return EventLoop::Clock::now() + std::chrono::milliseconds(20); };
        raise(SIGWINCH);
        loop.wait(soon(), -1, false);
        if (resizes.count != 1) _exit(4);
        raise(SIGWINCH);
        loop.act_on_endings();
        loop.wait(soon(), -1, false);
        if (resizes.count != 2) _exit(5);
        restore_terminal();
    });
    ASSERT_TRUE(WIFEXITED(child.status)) << child.status;
    EXPECT_EQ(WEXITSTATUS(child.status), 0);
}

}  // namespace
}  // namespace host
