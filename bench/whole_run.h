#pragma once

#include <functional>
#include <string>

#include "e2e/harness.h"

namespace bench {

struct Cost {
    double wall_ms = 0;
    double cpu_ms = 0;     // user and system
    double maxrss_kb = 0;  // peak resident set
    bool ok = false;       // it ended with status 0 and the check held
};

using Probe = std::function<bool(e2e::Session&)>;

// The program has the terminal: no line editing, no echo.
bool terminal_taken(const e2e::Session& session);

// One run from the fork to the exit, every key sent at once as soon as
// `ready` holds; `check` then tells whether the run did its job. The session
// lives in a child process of ours, so that the usage of that process's
// children is the program's alone.
Cost whole_run(const e2e::Options& options, const std::string& keys, const Probe& ready, const Probe& check);

}  // namespace bench
