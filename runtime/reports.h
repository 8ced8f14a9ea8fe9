#pragma once

#include <string>

#include "runtime/run_error.h"

namespace runtime {

class RunTime;

// The report of a failure the trap does not take; ends the run.
[[noreturn]] void report_untrapped_error(RunTime& rt, const RunError& failure);

// Ctrl-Break or Ctrl-C during line input: "*Break*" at the cursor; ends the run.
[[noreturn]] void report_break(RunTime& rt);

// The pause before the process returns after a run-time report.
void exit_pause(RunTime& rt);

// "SSSS:OOOO", the place that raised a failure.
std::string failure_location(const RunError& failure);

}  // namespace runtime
