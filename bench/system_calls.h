#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The system calls process `pid` made while `during` ran, by name, in order:
// `strace -f -p` attached before and detached after. None when strace cannot
// trace it (or saw no call) or `during` fails.
std::optional<std::vector<std::string>> traced_calls(pid_t pid, const std::function<bool()>& during);

// The calls split into runs, each starting at a call named `start` (the
// calls before the first are left out): the size of each run.
std::vector<double> calls_per(const std::vector<std::string>& calls, const std::string& start);

}  // namespace bench
