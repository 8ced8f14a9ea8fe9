#pragma once

#include "apply/services.h"

namespace apply {

// The whole program: error trap, then the stages in order. Returns the exit
// status: 0 with the letter written, 1 without a letter at the user's choice
// (an empty file name, a break), 2 after a failure report. A failure is also
// told in words on standard error, a run given up when standard error is not
// the screen, a letter written when it is, with where the letter went.
int run_program(Services& services);

// The program's own report of a failure; ends the run.
[[noreturn]] void error_report(Services& services);

}  // namespace apply
