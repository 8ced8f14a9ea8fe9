#pragma once

#include <csignal>

#include "runtime/os_result.h"

namespace host::signals {

// The one room of the run's signals: their dispositions, what the handlers
// note, who acts on them and when.
//
// Takes over the signals the run handles, once for the run. SIGINT (the
// Ctrl-Break stand-in), SIGWINCH, SIGTSTP and SIGCONT are events. Every other
// signal whose default ends the process (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGSYS, SIGTRAP,
// SIGSTKFLT, SIGPWR, the real-time signals) is an ending: it ends the run once
// the terminal is given back. SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT give
// the terminal back and go on as before. SIGXFSZ and SIGPIPE are ignored:
// past a file-size limit, or to a pipe whose reader has gone, a write fails
// instead. A signal found ignored stays ignored. SIGURG, whose default does
// nothing, carries the watchdog of BlockingCall. Fails (errno) when the
// self-pipe or the watchdog cannot be made; the signals are then left as
// found.
//
// The handlers note the signal, wake the event loop through the self-pipe and
// return; the loop acts on what they noted (deliver). A handler acts itself
// only where no loop will, in one place each (signals.cpp): an ending signal
// while no loop takes the signals and no letter is held, or while a
// BlockingCall is overdue, gives the devices and the terminal back and ends
// the process (end_by); a stop while no loop takes the signals gives the
// terminal back, stops, and takes it again once continued; a crash gives the
// terminal back and goes on.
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

// The self-pipe's read end, readable once a signal has been noted; -1 before
// the take-over.
int pipe_fd();

// What the event loop does with the signals noted for it.
class Receiver {
public:
    // An ending signal, or one of the events.
    virtual void relayed(int sig) = 0;

protected:
    ~Receiver() = default;
};

// What deliver hands over.
enum class Deliver { all, endings };

// Hands `receiver` what was noted since the last call: the ending signal
// first (none while a letter is held), then, with Deliver::all, each event
// once however often it came, in the order SIGINT, SIGTSTP, SIGCONT,
// SIGWINCH; with Deliver::endings the events stay noted for a later call.
// Empties the self-pipe when a signal has woken it; asks the system nothing
// otherwise.
void deliver(Receiver& receiver, Deliver what = Deliver::all);

// SIGINT, SIGWINCH, SIGTSTP and SIGCONT: the signals that do not end the run.
bool is_event(int sig);

// While it lives, the event loop (the terminal's) takes the ending signals and
// the stops: they wait to be delivered, instead of acting in the handler. An
// ending signal still waiting when it ends acts then.
class LoopTakesSignals {
public:
    LoopTakesSignals();
    ~LoopTakesSignals();
    LoopTakesSignals(const LoopTakesSignals&) = delete;
    LoopTakesSignals& operator=(const LoopTakesSignals&) = delete;
};

// While one lives (from the letter's create or open to its close), an ending
// signal waits, for the loop too, so that the file ends as the old letter or
// the whole new one. When the last ends, a waiting one is the loop's while a
// loop takes the signals, and acts at once otherwise.
class EndingsHeld {
public:
    EndingsHeld();
    ~EndingsHeld();
    EndingsHeld(const EndingsHeld&) = delete;
    EndingsHeld& operator=(const EndingsHeld&) = delete;
};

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

// While it lives, every signal waits (none is lost): for what a handler also
// reads or does, such as the restore bytes as they change.
class AllSignalsHeld {
public:
    AllSignalsHeld();
    ~AllSignalsHeld();
    AllSignalsHeld(const AllSignalsHeld&) = delete;
    AllSignalsHeld& operator=(const AllSignalsHeld&) = delete;

private:
    sigset_t previous_mask_{};
};

// While it lives, SIGPIPE and SIGXFSZ wait, and those a write raised
// meanwhile (its reader gone, a file past the file-size limit) are dropped
// with it: the write fails, the run goes on.
class WriteSignalsDropped {
public:
    WriteSignalsDropped();
    ~WriteSignalsDropped();
    WriteSignalsDropped(const WriteSignalsDropped&) = delete;
    WriteSignalsDropped& operator=(const WriteSignalsDropped&) = delete;

private:
    sigset_t previous_mask_{};
};

// The terminal given back (restore_terminal, host/process/terminal_setup.h)
// with every signal held, so that a second one cannot end the process
// half-way; true when this call gave it back. The one way the links, the
// stops, the crashes and the endings give it back. Async-signal-safe.
bool give_back_terminal();

// The one ending of a run by a signal, for the handlers and the terminals
// alike: gives the letter's devices their settings back
// (host/process/device_modes.h), then the terminal (give_back_terminal),
// and ends the process as `sig` does by default, or
// with exit status 128 + `sig` when the signal was found ignored.
[[noreturn]] void end_by(int sig);
// Stops the process as SIGTSTP does; returns once it is continued, the
// continue's own SIGCONT not noted. Async-signal-safe.
void stop_process();

}  // namespace host::signals
