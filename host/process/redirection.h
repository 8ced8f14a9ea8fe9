#pragma once

#include "runtime/ports.h"

namespace host {

// Standard input, output and error count as redirected unless each is the
// terminal the screen is drawn on itself (not merely some terminal): all of
// them without one; `screen` says whether it is drawn at all.
runtime::Redirection standard_redirection(bool screen);

// Over a caller's socket the screen and the keys go over the socket, and
// standard input and output are no one's (a board's /dev/null): they count
// as the console; standard error is the board's.
runtime::Redirection socket_redirection();

}  // namespace host
