#pragma once

#include <string_view>

#include "runtime/os_result.h"

namespace host {

// The terminal set up for the run and given back, one way for every ending:
// the normal end, a stop, an ending signal, a crash, the terminal going away.
// One terminal at a time.

// Notes the modes of `fd` as they are now and switches it to raw input: no
// echo, no line editing, no signals from keys, no flow control, no CR-to-NL,
// no output processing. `restore_bytes`, which undo what the program's output
// sets on the terminal, are copied for restore_terminal. Fails (errno) when
// the modes cannot be read or set; nothing is changed then.
runtime::OsResult setup_terminal(int fd, std::string_view restore_bytes);

// A caller's socket as the terminal: it has no modes, so only `restore_bytes`
// are kept, which restore_terminal sends as it writes a terminal's (without
// waiting in the kernel, without SIGPIPE). Never fails.
runtime::OsResult setup_socket(int fd, std::string_view restore_bytes);

// The restore bytes from now on, for a mode switched on after the set-up
// (the door's doorway mode). Call it with the signals held
// (signals::AllSignalsHeld): a handler's restore reads them.
void keep_restore_bytes(std::string_view restore_bytes);

// The input modes (c_iflag) the terminal was found in at the last set-up.
unsigned input_modes_found();

// After the process's own stop, which gave the terminal back: the modes found
// noted afresh (the shell may have changed them) and raw input again, with
// the same restore bytes. Fails as setup_terminal does. Async-signal-safe, for
// a stop in the start-up.
runtime::OsResult retake_terminal();

// Whether `fd` reaches the terminal set up for the run, under whichever of
// its names it was opened (/dev/tty, its own path, /dev/stdout).
bool is_terminal_set_up(int fd);

// Raw input again, the modes found kept, after someone else changed the modes
// while the process was stopped.
void reassert_raw();

// Writes the restore bytes, waiting at most 200 ms for a terminal that does
// not read, then puts the modes found back. The first call after a set-up
// does it (and says so); later ones do nothing. Async-signal-safe. The run
// calls it only through signals::give_back_terminal, which holds the
// signals while it runs.
bool restore_terminal();

}  // namespace host
