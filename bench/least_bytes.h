#pragma once

#include <cstddef>
#include <vector>

#include "e2e/harness.h"

namespace bench {

// The fewest bytes that could put this screen on a cleared terminal: the
// UTF-8 bytes of every non-blank cell, plus one colour change (the shortest
// SGR that sets what differs) for each run of equal attributes in reading
// order. A blank needs only its background; a blank in the terminal's own
// background needs nothing. Cursor moves and blanks cost nothing here.
std::size_t least_bytes(const e2e::VtScreen& screen);

// What a screen shows, kept to set beside a later state of it.
struct Shown {
    int columns = 0;
    std::vector<e2e::Cell> cells;  // row by row
    int cursor_row = 1, cursor_column = 1;
};
Shown shown(const e2e::VtScreen& screen);

// The fewest bytes that take a terminal showing `before` to `after`, drawing
// the cells that differ in reading order: the UTF-8 bytes of each, a colour
// change (the shortest SGR that sets what differs) where a cell's attributes
// are not the pen's (at first the pen of the cell left of the cursor, the
// one last drawn), and before each run of them the shortest move xterm has
// there from where the cursor is (CR, BS, CUF, CUB, HPA, CUP).
std::size_t least_change_bytes(const Shown& before, const Shown& after);

}  // namespace bench
