#pragma once

#include <array>
#include <bitset>

#include "console/screen_types.h"

namespace console {

constexpr int screen_cells = screen_rows * screen_columns;

// What the display is to show: the 25 x 80 cells and the cursor, and the
// colour the console writes in next.
struct Frame {
    std::array<ScreenCell, screen_cells> cells{};
    CursorPosition cursor;
    TextAttribute colour = default_attribute;
    bool cursor_visible = false;
    CursorShape cursor_shape = CursorShape::underline;

    static constexpr int index(int row, int column) { return (row - 1) * screen_columns + (column - 1); }
    ScreenCell& at(int row, int column) { return cells[index(row, column)]; }
    const ScreenCell& at(int row, int column) const { return cells[index(row, column)]; }
    bool operator==(const Frame&) const = default;
};

// Cells of a frame by their index, e.g. those an operation changed.
using CellSet = std::bitset<screen_cells>;

}  // namespace console
