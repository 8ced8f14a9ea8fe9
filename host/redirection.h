#pragma once

#include "runtime/ports.h"

namespace host {

// Standard input, output and error count as redirected unless each is the
// controlling terminal itself (not merely some terminal), on which the
// screen is drawn; `screen` says whether it is drawn at all.
runtime::Redirection standard_redirection(bool screen);

// Whether `fd` is the process's controlling terminal.
bool is_controlling_terminal(int fd);

}  // namespace host
