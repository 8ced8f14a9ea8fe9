#include "host/signals.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace host::signals {
namespace {

constexpr int relayed[] = {SIGINT, SIGWINCH, SIGTSTP, SIGCONT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int crashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int max_signal = 65;

std::array<struct sigaction, max_signal> found{};
std::array<bool, max_signal> taken{};
int pipe_ends[2] = {-1, -1};
volatile sig_atomic_t deferred = 0;

// The crash restore, filled outside handlers while `armed` is clear.
volatile sig_atomic_t armed = 0;
int restore_fd = -1;
termios restore_modes{};
char restore_bytes[512];
std::size_t restore_length = 0;

void crash_restore() {
    if (!armed) return;
    tcsetattr(restore_fd, TCSANOW, &restore_modes);
    [[maybe_unused]] const ssize_t n = write(restore_fd, restore_bytes, restore_length);
}

// Back to the disposition found, then the signal again: it is delivered as
// soon as the handler returns.
void act_as_found(int sig) {
    sigaction(sig, &found[sig], nullptr);
    taken[sig] = false;
    raise(sig);
}

void relay(int sig) {
    const bool ending = sig == SIGTERM || sig == SIGHUP || sig == SIGQUIT || sig == SIGTSTP;
    if (ending && !deferred) {
        crash_restore();
        act_as_found(sig);
        return;
    }
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = write(pipe_ends[1], &byte, 1);
    errno = saved;
}

// A fault returns to the failing instruction, which faults again under the
// disposition found; a crash signal sent by someone is raised again.
void crash(int sig, siginfo_t* info, void*) {
    crash_restore();
    sigaction(sig, &found[sig], nullptr);
    taken[sig] = false;
    if (info->si_code <= 0) raise(sig);
}

void install(int sig, struct sigaction action) {
    if (taken[sig]) return;
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if ((old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN) return;
    sigemptyset(&action.sa_mask);
    found[sig] = old;
    taken[sig] = true;
    sigaction(sig, &action, nullptr);
}

void make_pipe() {
    if (pipe_ends[0] >= 0) return;
    if (pipe2(pipe_ends, O_NONBLOCK | O_CLOEXEC) != 0) pipe_ends[0] = pipe_ends[1] = -1;
}

}  // namespace

void take_over() {
    make_pipe();
    if (pipe_ends[0] >= 0) {
        struct sigaction action {};
        action.sa_handler = relay;
        action.sa_flags = SA_RESTART;
        for (const int sig : relayed) install(sig, action);
    }
    struct sigaction action {};
    action.sa_sigaction = crash;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    for (const int sig : crashes) install(sig, action);
    // Past a file-size limit a write fails (the disk is full) instead of ending the process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    install(SIGXFSZ, ignore);
}

void give_back() {
    for (int sig = 1; sig < max_signal; ++sig) {
        if (taken[sig]) sigaction(sig, &found[sig], nullptr);
        taken[sig] = false;
    }
}

int pipe_fd() { return pipe_ends[0]; }

std::vector<int> take_pending() {
    std::vector<int> pending;
    if (pipe_ends[0] < 0) return pending;
    unsigned char buffer[64];
    ssize_t n;
    while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0) pending.insert(pending.end(), buffer, buffer + n);
    return pending;
}

void set_deferred(bool on) { deferred = on ? 1 : 0; }

void end_by(int sig) {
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
    _exit(0);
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

void set_crash_restore(int fd, const termios& modes, std::string_view bytes) {
    armed = 0;
    restore_fd = fd;
    restore_modes = modes;
    restore_length = std::min(bytes.size(), sizeof restore_bytes);
    std::copy_n(bytes.data(), restore_length, restore_bytes);
    armed = fd >= 0 ? 1 : 0;
}

void clear_crash_restore() { armed = 0; }

}  // namespace host::signals
