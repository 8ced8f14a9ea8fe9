#pragma once

#include "console/line_input.h"
#include "console/text_console.h"
#include "runtime/run_time.h"

namespace apply {

// What every stage works with.
struct Services {
    console::TextConsole& console;
    console::LineInput& input;
    runtime::RunTime& rt;
};

// The whole program: error trap, then the stages in order. Returns the exit
// status: 0 with the letter written, 1 without a letter at the user's choice
// (an empty file name, a break), 2 after a failure report. An ending other
// than the letter is also told on standard error when the screen is not;
// a letter written, when it is the screen, with where the letter went.
int run_program(Services& services);

// The single way a run ends, with how it ended.
[[noreturn]] void end_program(runtime::RunTime& rt, runtime::Outcome outcome);

// The program's own report of a failure; ends the run.
[[noreturn]] void error_report(Services& services);

}  // namespace apply
