#pragma once

#include <string_view>
#include <vector>

#include <termios.h>

namespace host::signals {

// Takes over the signals the run handles: SIGINT (the Ctrl-Break stand-in),
// SIGWINCH, SIGTSTP, SIGCONT, SIGTERM, SIGHUP and SIGQUIT are relayed through a
// self-pipe; SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT restore the terminal
// and go on as before; SIGXFSZ is ignored. A signal found ignored stays ignored.
void take_over();
// Every disposition back as found.
void give_back();

// The self-pipe's read end, readable while relayed signals wait; -1 before
// the take-over.
int pipe_fd();
// The relayed signals that arrived since the last call, oldest first.
std::vector<int> take_pending();

// While deferred, SIGTERM, SIGHUP, SIGQUIT and SIGTSTP wait for the event
// loop (the terminal's); otherwise they act at once, after the crash restore.
void set_deferred(bool deferred);

// Ends the process as `sig` does by default (SIGTERM, SIGHUP, SIGQUIT), or
// with exit status 0 when the signal was found ignored.
[[noreturn]] void end_by(int sig);
// Stops the process as SIGTSTP does; returns once it is continued.
void stop_process();

// What a crash handler restores, async-signal-safely: the terminal modes on
// `fd` and `bytes` written to it. `fd` < 0 disarms.
void set_crash_restore(int fd, const termios& modes, std::string_view bytes);
void clear_crash_restore();

}  // namespace host::signals
