#pragma once

#include <cstddef>

#include "e2e/harness.h"

namespace bench {

// The fewest bytes that could put this screen on a cleared terminal: the
// UTF-8 bytes of every non-blank cell, plus one colour change (the shortest
// SGR that sets what differs) for each run of equal attributes in reading
// order. A blank needs only its background; a blank in the terminal's own
// background needs nothing. Cursor moves and blanks cost nothing here.
std::size_t least_bytes(const e2e::VtScreen& screen);

}  // namespace bench
