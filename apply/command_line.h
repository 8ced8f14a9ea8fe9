#pragma once

#include <optional>

namespace apply {

// `apply --help` (or `-h`) prints the usage and `apply --version` the version,
// copyright and licence on standard output (the first of them among the
// arguments decides) and gives the status to exit with: 0, or 2 when standard
// output cannot be written. Any other command line gives nothing: its arguments have no effect.
// Nothing here touches the terminal.
std::optional<int> answer_command_line(int argc, const char* const argv[]);

}  // namespace apply
