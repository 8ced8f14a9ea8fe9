#pragma once

#include <array>
#include <bit>
#include <bitset>
#include <cstddef>
#include <cstdint>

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

// A cell by its index, as it was before an operation changed it.
struct CellBefore {
    std::uint16_t index;
    ScreenCell value;
    bool operator==(const CellBefore&) const = default;
};

// `visit(index)` for each cell of `cells`, in order, through standard bitset
// calls: a stretch of 256 cells without one is passed over in one shift, the
// rest read a 64-cell word at a time, up to the last cell in the set.
template <typename Visit>
void for_each_cell(const CellSet& cells, Visit visit) {
    constexpr std::size_t stretch = 256;
    static const CellSet low_stretch = ~CellSet() >> (screen_cells - stretch);
    static constexpr CellSet low_word(~0ULL);
    CellSet rest = cells;
    std::size_t base = 0;
    while (rest.any()) {
        if ((rest & low_stretch).none()) {
            rest >>= stretch;
            base += stretch;
            continue;
        }
        for (unsigned long long word = (rest & low_word).to_ullong(); word != 0; word &= word - 1) {
            visit(base + static_cast<std::size_t>(std::countr_zero(word)));
        }
        rest >>= 64;
        base += 64;
    }
}

}  // namespace console
