#include "host/signals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "host/device_modes.h"
#include "host/terminal_setup.h"

namespace host::signals {
namespace {

constexpr int events[] = {SIGINT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int endings[] = {SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                           SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,  SIGTRAP, SIGSTKFLT, SIGPWR};
constexpr int crashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int ignored[] = {SIGXFSZ, SIGPIPE};
constexpr int max_signal = 65;

std::array<struct sigaction, max_signal> found{};
std::array<bool, max_signal> taken{};
int pipe_ends[2] = {-1, -1};
volatile sig_atomic_t deferred = 0;
// An ending signal put in the self-pipe and not yet taken from it.
volatile sig_atomic_t waiting_ending = 0;

// Back to the disposition found, then the signal again: it is delivered as
// soon as the handler returns.
void act_as_found(int sig) {
    sigaction(sig, &found[sig], nullptr);
    taken[sig] = false;
    raise(sig);
}

void relay(int sig) {
    if (!deferred && (sig == SIGTSTP || !is_event(sig))) {
        restore_terminal();
        if (sig != SIGTSTP) give_back_device_modes();
        act_as_found(sig);
        return;
    }
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = write(pipe_ends[1], &byte, 1);
    if (!is_event(sig)) waiting_ending = sig;
    errno = saved;
}

// A fault returns to the failing instruction, which faults again under the
// disposition found; a crash signal sent by someone is raised again.
void crash(int sig, siginfo_t* info, void*) {
    restore_terminal();
    give_back_device_modes();
    sigaction(sig, &found[sig], nullptr);
    taken[sig] = false;
    if (info->si_code <= 0) raise(sig);
}

void install(int sig, struct sigaction action) {
    if (sig >= max_signal || taken[sig]) return;
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) return;
    if ((old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN) return;
    sigemptyset(&action.sa_mask);
    found[sig] = old;
    taken[sig] = true;
    sigaction(sig, &action, nullptr);
}

// Above the standard streams: in place of a closed one, its reads and writes would reach the pipe.
int above_standard_streams(int fd) {
    if (fd > 2) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return moved;
}

bool make_pipe() {
    if (pipe_ends[0] >= 0) return true;
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
        pipe_ends[0] = above_standard_streams(ends[0]);
        pipe_ends[1] = above_standard_streams(ends[1]);
        if (pipe_ends[0] >= 0 && pipe_ends[1] >= 0) return true;
        if (pipe_ends[0] >= 0) close(pipe_ends[0]);
        if (pipe_ends[1] >= 0) close(pipe_ends[1]);
    }
    pipe_ends[0] = pipe_ends[1] = -1;
    return false;
}

}  // namespace

bool take_over() {
    struct sigaction crash_action {};
    crash_action.sa_sigaction = crash;
    crash_action.sa_flags = SA_SIGINFO | SA_RESTART;
    for (const int sig : crashes) install(sig, crash_action);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (const int sig : ignored) install(sig, ignore);
    if (!make_pipe()) return false;
    struct sigaction relay_action {};
    relay_action.sa_handler = relay;
    relay_action.sa_flags = SA_RESTART;
    for (const int sig : events) install(sig, relay_action);
    for (const int sig : endings) install(sig, relay_action);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, relay_action);
    return true;
}

void give_back() {
    for (int sig = 1; sig < max_signal; ++sig) {
        if (taken[sig]) sigaction(sig, &found[sig], nullptr);
        taken[sig] = false;
    }
}

int pipe_fd() { return pipe_ends[0]; }

bool is_event(int sig) {
    for (const int event : events) {
        if (sig == event) return true;
    }
    return false;
}

std::vector<int> take_pending() {
    std::vector<int> pending;
    if (pipe_ends[0] < 0) return pending;
    waiting_ending = 0;
    unsigned char buffer[64];
    ssize_t n;
    while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0) pending.insert(pending.end(), buffer, buffer + n);
    return pending;
}

void set_deferred(bool on) {
    deferred = on ? 1 : 0;
    if (!on && waiting_ending != 0) {
        restore_terminal();
        end_by(waiting_ending);
    }
}

bool is_deferred() { return deferred != 0; }

void end_by(int sig) {
    give_back_device_modes();
    struct sigaction action {};
    if (taken[sig]) action = found[sig];
    else sigaction(sig, nullptr, &action);
    if (action.sa_handler != SIG_IGN) {
        action.sa_handler = SIG_DFL;
        sigaction(sig, &action, nullptr);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, sig);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(sig);
    }
    // The signal is ignored: end with the status a shell gives a process it ended.
    _exit(128 + sig);
}

void stop_process() {
    struct sigaction action {};
    struct sigaction ours {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, &ours);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace host::signals
