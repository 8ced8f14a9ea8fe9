#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "console/frame.h"

namespace {

using console::CellSet;
using console::screen_cells;

// Each cell of a set is visited once, in order, across the word edges and up
// to the last cell.
TEST(ForEachCell, VisitsEachCellOfTheSetInOrder) {
    const std::vector<std::vector<std::size_t>> cases = {
        {},
        {0},
        {63, 64},
        {0, 127, 128, 1000},
        {screen_cells - 1},
        {1983, 1984, screen_cells - 1},
    };
    for (const std::vector<std::size_t>& cells : cases) {
        CellSet set;
        for (const std::size_t i : cells) set.set(i);
        std::vector<std::size_t> visited;
        console::for_each_cell(set, [&](std::size_t i) { visited.push_back(i); });
        EXPECT_EQ(visited, cells);
    }
}

TEST(ForEachCell, VisitsEveryCellOfAFullSet) {
    CellSet set;
    set.set();
    std::size_t expected = 0;
    console::for_each_cell(set, [&](std::size_t i) { EXPECT_EQ(i, expected++); });
    EXPECT_EQ(expected, static_cast<std::size_t>(screen_cells));
}

}  // namespace
