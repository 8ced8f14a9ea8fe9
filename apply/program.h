#pragma once

#include "apply/services.h"

namespace apply {

// The whole program: error trap, then the stages in order. Returns the exit
// status: 0 with the letter written, 1 without a letter at the user's choice
// (an empty file name, a break), 2 after a failure report. A failure is also
// told in words on standard error, a run given up when standard error is not
// the screen, a letter written when it is, with where the letter went.
int run_program(Services& services);

// A run that a door's limit ended while it waited for the caller, the
// terminal given back and the limit told: the input's notes and the line of
// a failure or a run given up, as run_program writes them. Returns the
// status: the run's own, at least 1 (no letter was written).
int run_cut_off(Services& services);

// The program's own report of a failure; ends the run.
[[noreturn]] void error_report(Services& services);

}  // namespace apply
