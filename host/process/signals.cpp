#include "host/process/signals.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "host/process/device_modes.h"
#include "host/process/terminal_setup.h"

namespace host::signals {
namespace {

// In the order deliver hands them over.
constexpr int events[] = {SIGINT, SIGTSTP, SIGCONT, SIGWINCH};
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

// What the handlers share with the rest of the run, all of it here; each is a
// lock-free atomic, which a handler may read and write.
//
// An ending signal acts in its handler when no loop takes the signals and no
// letter is held, or when a BlockingCall is overdue (ending_acts_now);
// otherwise it is noted in `ending` and waits: for the loop's deliver, for
// the last letter hold or the end of the loop's taking (which act on it then
// when no loop will), or for the watchdog (which acts on it once the call is
// overdue). An event is noted in `noted` for the loop's deliver, once however
// often it came. `woken` says a byte is in the self-pipe, or is about to be.
struct Shared {
    // A LoopTakesSignals lives.
    std::atomic<bool> loop_takes{false};
    // How many EndingsHeld live.
    std::atomic<int> letter_holds{0};
    // A BlockingCall runs, and has run for longer than overdue_after.
    std::atomic<bool> in_call{false};
    std::atomic<bool> overdue{false};
    // The first ending signal noted and not yet delivered; 0 for none.
    std::atomic<int> ending{0};
    // The events noted and not yet delivered, in the order delivered.
    std::array<std::atomic<bool>, std::size(events)> noted{};
    std::atomic<bool> woken{false};
};
Shared shared;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handlers read and write the shared state");

bool ending_acts_now() { return shared.overdue || (!shared.loop_takes && shared.letter_holds == 0); }

std::size_t event_index(int sig) {
    std::size_t i = 0;
    while (i < std::size(events) && events[i] != sig) ++i;
    return i;
}

// SIGXFSZ and SIGPIPE, which a write raises.
sigset_t ignored_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : ignored) sigaddset(&set, sig);
    return set;
}

// One byte in the pipe however many signals come before the loop looks.
void wake() {
    if (shared.woken.exchange(true)) return;
    const unsigned char byte = 1;
    [[maybe_unused]] const ssize_t n = write(pipe_ends[1], &byte, 1);
}

void empty_pipe() {
    unsigned char buffer[64];
    while (read(pipe_ends[0], buffer, sizeof buffer) > 0) {
    }
}

// A stop that no loop takes (the start-up, the end, no terminal): the
// terminal given back, the stop, and the terminal taken again if it was set up.
void stop_here() {
    const bool was_set_up = give_back_terminal();
    stop_process();
    if (was_set_up) retake_terminal();
}

void relay(int sig) {
    const int saved = errno;
    if (sig == SIGTSTP && !shared.loop_takes) {
        stop_here();
    } else if (is_event(sig)) {
        shared.noted[event_index(sig)] = true;
        wake();
    } else {
        if (ending_acts_now()) end_by(sig);
        int none = 0;
        shared.ending.compare_exchange_strong(none, sig);
        wake();
    }
    errno = saved;
}

// Fires when a BlockingCall has run for overdue_after; a SIGURG from
// anywhere else does nothing, as its default.
void watchdog(int, siginfo_t* info, void*) {
    if (info->si_code != SI_TIMER || !shared.in_call) return;
    shared.overdue = true;
    if (const int sig = shared.ending; sig != 0) end_by(sig);
}

// A fault returns to the failing instruction, which faults again under the
// disposition found; a crash signal sent by someone is raised again.
void crash(int sig, siginfo_t* info, void*) {
    give_back_device_modes();
    give_back_terminal();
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

void deliver(Receiver& receiver, Deliver what) {
    if (pipe_ends[0] < 0) return;
    // Emptied before `woken` is cleared: a signal meanwhile is among the
    // notes read below, and one after writes its byte again.
    if (shared.woken) {
        empty_pipe();
        shared.woken = false;
    }
    if (shared.letter_holds == 0) {
        if (const int sig = shared.ending.exchange(0); sig != 0) receiver.relayed(sig);
    }
    if (what == Deliver::endings) return;
    for (std::size_t i = 0; i < std::size(events); ++i) {
        if (shared.noted[i].exchange(false)) receiver.relayed(events[i]);
    }
}

LoopTakesSignals::LoopTakesSignals() { shared.loop_takes = true; }

LoopTakesSignals::~LoopTakesSignals() {
    shared.loop_takes = false;
    if (const int sig = shared.ending; sig != 0 && shared.letter_holds == 0) end_by(sig);
}

EndingsHeld::EndingsHeld() { ++shared.letter_holds; }

EndingsHeld::~EndingsHeld() {
    if (--shared.letter_holds != 0 || shared.ending == 0) return;
    if (!shared.loop_takes) end_by(shared.ending);
    wake();
}

BlockingCall::BlockingCall() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &stop, &previous_mask_);
    shared.in_call = true;
    arm_watchdog(overdue_after);
}

BlockingCall::~BlockingCall() {
    const int saved = errno;
    arm_watchdog({0, 0});
    shared.in_call = false;
    shared.overdue = false;
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
    errno = saved;
}

AllSignalsHeld::AllSignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous_mask_);
}

AllSignalsHeld::~AllSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr); }

WriteSignalsDropped::WriteSignalsDropped() {
    const sigset_t write_signals = ignored_set();
    pthread_sigmask(SIG_BLOCK, &write_signals, &previous_mask_);
}

WriteSignalsDropped::~WriteSignalsDropped() {
    const int saved = errno;
    const sigset_t write_signals = ignored_set();
    const timespec at_once{};
    while (sigtimedwait(&write_signals, nullptr, &at_once) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
    errno = saved;
}

bool give_back_terminal() {
    const AllSignalsHeld held;
    return restore_terminal();
}

void end_by(int sig) {
    give_back_device_modes();
    give_back_terminal();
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
    shared.noted[event_index(SIGCONT)] = false;
}

}  // namespace host::signals
