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

// The single way a run ends, with how it ended.
[[noreturn]] void end_program(runtime::RunTime& rt, runtime::Outcome outcome);

}  // namespace apply
