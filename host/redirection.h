#pragma once

#include "runtime/ports.h"

namespace host {

// Standard input, output and error count as redirected unless each is the
// terminal the screen is drawn on itself (not merely some terminal): all of
// them without one; `screen` says whether it is drawn at all.
runtime::Redirection standard_redirection(bool screen);

}  // namespace host
