#include "host/signals.h"

#include <array>
#include <cerrno>
#include <ctime>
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
constexpr int watchdog_signal = SIGURG;
constexpr int max_signal = 65;
// How long a blocking call runs before the ending signals act during it.
constexpr timespec overdue_after{1, 0};

std::array<struct sigaction, max_signal> found{};
std::array<bool, max_signal> taken{};
int pipe_ends[2] = {-1, -1};
timer_t watchdog_timer{};
bool watchdog_made = false;
volatile sig_atomic_t deferred = 0;
// Holds on the letter (hold_endings) not yet released.
volatile sig_atomic_t held = 0;
// A BlockingCall runs, and has run for longer than overdue_after.
volatile sig_atomic_t in_call = 0;
volatile sig_atomic_t overdue = 0;
// An ending signal that arrived and was not yet handed to the loop.
volatile sig_atomic_t waiting_ending = 0;
// It was taken from the self-pipe while the letter was held.
volatile sig_atomic_t set_aside = 0;

bool ending_acts_now() { return overdue != 0 || (deferred == 0 && held == 0); }

void put_in_pipe(int sig) {
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = write(pipe_ends[1], &byte, 1);
}

// A stop that no event loop takes (the start-up, the end, no terminal): the
// terminal given back, the stop, and the terminal taken again if it was set up.
void stop_here() {
    const int saved = errno;
    const bool was_set_up = restore_terminal();
    stop_process();
    if (was_set_up) retake_terminal();
    errno = saved;
}

void relay(int sig) {
    if (sig == SIGTSTP && deferred == 0) {
        stop_here();
        return;
    }
    if (!is_event(sig) && ending_acts_now()) end_by(sig);
    const int saved = errno;
    put_in_pipe(sig);
    if (!is_event(sig)) waiting_ending = sig;
    errno = saved;
}

// Fires when a BlockingCall has run for overdue_after; a SIGURG from
// anywhere else does nothing, as its default.
void watchdog(int, siginfo_t* info, void*) {
    if (info->si_code != SI_TIMER || in_call == 0) return;
    overdue = 1;
    if (waiting_ending != 0) end_by(waiting_ending);
}

// A fault returns to the failing instruction, which faults again under the
// disposition found; a crash signal sent by someone is raised again.
void crash(int sig, siginfo_t* info, void*) {
    give_back_device_modes();
    restore_terminal();
    sigaction(sig, &found[sig], nullptr);
    taken[sig] = false;
    if (info->si_code <= 0) raise(sig);
}

void install(int sig, struct sigaction action, bool even_if_ignored = false) {
    if (sig >= max_signal || taken[sig]) return;
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) return;
    if (!even_if_ignored && (old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN) return;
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

runtime::OsResult make_pipe() {
    if (pipe_ends[0] >= 0) return {};
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
        pipe_ends[0] = above_standard_streams(ends[0]);
        pipe_ends[1] = above_standard_streams(ends[1]);
        if (pipe_ends[0] >= 0 && pipe_ends[1] >= 0) return {};
        const int error = errno;
        if (pipe_ends[0] >= 0) close(pipe_ends[0]);
        if (pipe_ends[1] >= 0) close(pipe_ends[1]);
        errno = error;
    }
    pipe_ends[0] = pipe_ends[1] = -1;
    return {-1, errno};
}

runtime::OsResult make_watchdog() {
    if (watchdog_made) return {};
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = watchdog_signal;
    if (timer_create(CLOCK_MONOTONIC, &event, &watchdog_timer) != 0) return {-1, errno};
    watchdog_made = true;
    return {};
}

void arm_watchdog(const timespec& after) {
    if (!watchdog_made) return;
    const itimerspec once{{0, 0}, after};
    timer_settime(watchdog_timer, 0, &once, nullptr);
}

}  // namespace

runtime::OsResult take_over() {
    struct sigaction crash_action {};
    crash_action.sa_sigaction = crash;
    crash_action.sa_flags = SA_SIGINFO | SA_RESTART;
    for (const int sig : crashes) install(sig, crash_action);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (const int sig : ignored) install(sig, ignore);
    if (const runtime::OsResult made = make_pipe(); made.failed()) return made;
    if (const runtime::OsResult made = make_watchdog(); made.failed()) return made;
    struct sigaction watchdog_action {};
    watchdog_action.sa_sigaction = watchdog;
    watchdog_action.sa_flags = SA_SIGINFO | SA_RESTART;
    install(watchdog_signal, watchdog_action, true);
    struct sigaction relay_action {};
    relay_action.sa_handler = relay;
    relay_action.sa_flags = SA_RESTART;
    for (const int sig : events) install(sig, relay_action);
    for (const int sig : endings) install(sig, relay_action);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, relay_action);
    return {};
}

void give_back() {
    for (int sig = 1; sig < max_signal; ++sig) {
        if (taken[sig]) sigaction(sig, &found[sig], nullptr);
        taken[sig] = false;
    }
    if (watchdog_made) timer_delete(watchdog_timer);
    watchdog_made = false;
    for (int& end : pipe_ends) {
        if (end >= 0) close(end);
        end = -1;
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
    if (held == 0) waiting_ending = 0;
    unsigned char buffer[64];
    ssize_t n;
    while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            const int sig = buffer[i];
            if (held != 0 && !is_event(sig)) {
                set_aside = 1;
                continue;
            }
            pending.push_back(sig);
        }
    }
    return pending;
}

void set_deferred(bool on) {
    deferred = on ? 1 : 0;
    if (!on && waiting_ending != 0 && held == 0) end_by(waiting_ending);
}

bool is_deferred() { return deferred != 0; }

void hold_endings() { held = held + 1; }

void release_endings() {
    if (held > 0) held = held - 1;
    if (held != 0 || waiting_ending == 0) return;
    if (deferred == 0) end_by(waiting_ending);
    if (set_aside != 0) {
        set_aside = 0;
        put_in_pipe(waiting_ending);
    }
}

BlockingCall::BlockingCall() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &stop, &previous_mask_);
    in_call = 1;
    arm_watchdog(overdue_after);
}

BlockingCall::~BlockingCall() {
    const int saved = errno;
    arm_watchdog({0, 0});
    in_call = 0;
    overdue = 0;
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
    errno = saved;
}

void end_by(int sig) {
    give_back_device_modes();
    restore_terminal();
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
    // Unblocked, also in the handler of SIGTSTP itself: the stop comes before raise returns.
    sigset_t stop;
    sigset_t previous;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &stop, &previous);
    raise(SIGTSTP);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace host::signals
