#pragma once

#include <vector>

namespace host::signals {

// Takes over the signals the run handles. SIGINT (the Ctrl-Break stand-in),
// SIGWINCH, SIGTSTP and SIGCONT are events, relayed through a self-pipe. Every
// other signal whose default ends the process (SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGSYS,
// SIGTRAP, SIGSTKFLT, SIGPWR, the real-time signals) is relayed too, and
// ends the run once the terminal is given back. SIGSEGV, SIGBUS, SIGFPE,
// SIGILL and SIGABRT give the terminal back and go on as before. SIGXFSZ and
// SIGPIPE are ignored: past a file-size limit, or to a pipe whose reader has
// gone, a write fails instead. A signal found ignored stays ignored.
// False (errno set) when the self-pipe cannot be made; the relayed signals
// are then left as found.
bool take_over();
// Every disposition back as found.
void give_back();

// The self-pipe's read end, readable while relayed signals wait; -1 before
// the take-over.
int pipe_fd();
// The relayed signals that arrived since the last call, oldest first.
std::vector<int> take_pending();
// SIGINT, SIGWINCH, SIGTSTP and SIGCONT: relayed signals that do not end the run.
bool is_event(int sig);

// While deferred, the ending signals and SIGTSTP wait in the self-pipe for
// the event loop (the terminal's); otherwise they act at once, after
// restore_terminal() (host/terminal_setup.h). A loop that may block where it
// does not read the self-pipe turns deferral off around the wait; an ending
// signal still waiting in the self-pipe then acts at once.
void set_deferred(bool deferred);
bool is_deferred();

// Gives the letter's devices their settings back (host/device_modes.h) and
// ends the process as `sig` does by default, or with exit status 0 when the
// signal was found ignored. The signal handlers that end the run give the
// devices back too.
[[noreturn]] void end_by(int sig);
// Stops the process as SIGTSTP does; returns once it is continued.
void stop_process();

}  // namespace host::signals
