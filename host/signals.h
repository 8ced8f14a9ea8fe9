#pragma once

#include <csignal>
#include <cstddef>
#include <sys/types.h>
#include <vector>

#include "runtime/file_system.h"

namespace host::signals {

// Takes over the signals the run handles, once for the run. SIGINT (the
// Ctrl-Break stand-in), SIGWINCH, SIGTSTP and SIGCONT are events, relayed
// through a self-pipe. Every other signal whose default ends the process
// (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM,
// SIGPROF, SIGIO, SIGSYS, SIGTRAP, SIGSTKFLT, SIGPWR, the real-time signals)
// is relayed too, and ends the run once the terminal is given back. SIGSEGV,
// SIGBUS, SIGFPE, SIGILL and SIGABRT give the terminal back and go on as
// before. SIGXFSZ and SIGPIPE are ignored: past a file-size limit, or to a
// pipe whose reader has gone, a write fails instead. A signal found ignored
// stays ignored. SIGURG, whose default does nothing, carries the watchdog of
// BlockingCall. Fails (errno) when the self-pipe or the watchdog cannot be
// made; the relayed signals are then left as found.
runtime::OsResult take_over();
// Every disposition back as found; the self-pipe and the watchdog are gone.
void give_back();

// The signals taken over for as long as it lives: the run's one owner of them.
class TakenOver {
public:
    TakenOver() : taken_(take_over()) {}
    ~TakenOver() { give_back(); }
    TakenOver(const TakenOver&) = delete;
    TakenOver& operator=(const TakenOver&) = delete;

    // Failed (errno) when they could not be taken over.
    const runtime::OsResult& taken() const { return taken_; }

private:
    runtime::OsResult taken_;
};

// The self-pipe's read end, readable while relayed signals wait; -1 before
// the take-over.
int pipe_fd();
// The relayed signals that arrived since the last call, oldest first. While
// the letter is held (hold_endings), the ending ones among them are kept back.
std::vector<int> take_pending();
// SIGINT, SIGWINCH, SIGTSTP and SIGCONT: relayed signals that do not end the run.
bool is_event(int sig);

// While deferred, the ending signals and SIGTSTP wait in the self-pipe for
// the event loop (the terminal's); otherwise they act at once, after the
// terminal and the letter's devices are given back. An ending signal still
// waiting when deferral ends acts then.
void set_deferred(bool deferred);
bool is_deferred();

// From the letter's create or open to its close: an ending signal waits, for
// the loop too, so that the file ends as the old letter or the whole new
// one. When the last is released, a waiting one is handed to the loop while
// deferred, and acts at once otherwise. Holds nest.
void hold_endings();
void release_endings();

// Around one file call that may wait where the event loop cannot look (a
// terminal whose output is stopped, a pipe nobody reads, a stalled disk):
// ending signals keep waiting while it runs, unless it is still running
// after a second; then they act at once, a waiting one first. A stop waits
// until the call is done, so that the terminal's own suspend handles it.
class BlockingCall {
public:
    BlockingCall();
    ~BlockingCall();
    BlockingCall(const BlockingCall&) = delete;
    BlockingCall& operator=(const BlockingCall&) = delete;

private:
    sigset_t previous_mask_{};
};

// Gives the letter's devices their settings back (host/device_modes.h), then
// the terminal (restore_terminal, host/terminal_setup.h), and ends the
// process as `sig` does by default, or with exit status 128 + `sig` when the
// signal was found ignored.
[[noreturn]] void end_by(int sig);
// Stops the process as SIGTSTP does; returns once it is continued.
// Async-signal-safe.
void stop_process();

}  // namespace host::signals
