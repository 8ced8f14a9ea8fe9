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

// The whole program: error trap, then the stages in order. Returns the exit code.
int run_program(Services& services);

// The single way a run ends.
[[noreturn]] void end_program(runtime::RunTime& rt);

// The program's own report of a failure; ends the run.
[[noreturn]] void error_report(Services& services);

}  // namespace apply
