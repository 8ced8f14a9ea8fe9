#include <gtest/gtest.h>

#include <new>
#include <string>

#include "apply/program.h"
#include "runtime/run_error.h"
#include "stage_rig.h"

namespace {

using apply_test::on;
using apply_test::StageRig;

constexpr std::string_view first_line = "An error has occured, Abnormal program termination.";
constexpr std::string_view second_line = "Please give this number to the author:";

struct Placement {
    console::CursorPosition failure_at;
    console::CursorPosition first_line_at;
};

class ErrorReportPlacement : public testing::TestWithParam<Placement> {};

// The report is written at the cursor the failure left, moving to the next
// row only when its first line does not fit.
TEST_P(ErrorReportPlacement, FollowsTheCursorTheFailureLeft) {
    const Placement p = GetParam();
    StageRig rig;
    bool abandoned = true;
    EXPECT_EQ(rig.run_with_trap([&] {
        rig.console.set_color(15, 2);
        rig.console.locate(p.failure_at.row, p.failure_at.column);
        runtime::raise_error(runtime::err::path_not_found);
        abandoned = false;
    }), runtime::Outcome::failed);

    EXPECT_TRUE(abandoned);
    const int row = p.first_line_at.row;
    const int column = p.first_line_at.column;
    EXPECT_EQ(rig.glyphs(row, column, column + 50), first_line);
    EXPECT_TRUE(rig.all_in(on(14, 0), row, column, column + 50));
    EXPECT_EQ(rig.glyphs(row + 1, 1, 42), std::string(second_line) + " 76 ");
    EXPECT_TRUE(rig.all_in(on(14, 0), row + 1, 1, 38));
    EXPECT_TRUE(rig.all_in(on(12, 0), row + 1, 39, 42));
    EXPECT_EQ(rig.console.get_cursor(), (console::CursorPosition{row + 2, 1}));
    EXPECT_EQ(rig.console.attribute(), on(7, 0));
    EXPECT_EQ(rig.rt.current_error(), 0);
    EXPECT_EQ(rig.terminal.unscripted_waits, 0) << "no exit pause after the program's own report";
    EXPECT_EQ(rig.system.pauses, 0);
    EXPECT_TRUE(rig.terminal.released);
}

INSTANTIATE_TEST_SUITE_P(Cursors, ErrorReportPlacement,
                         testing::Values(
                             // 40 columns left on row 9: the report starts on row 10.
                             Placement{{9, 41}, {10, 1}},
                             // Exactly 51 columns left: it starts at the cursor.
                             Placement{{9, 30}, {9, 30}},
                             Placement{{9, 1}, {9, 1}}));

// Memory that runs out in a stage is reported by the program as error 7.
TEST(ErrorReport, MemoryRunningOutInAStageIsSeven) {
    StageRig rig;
    EXPECT_EQ(rig.run_with_trap([&] {
        rig.console.locate(9, 41);
        throw std::bad_alloc();
    }), runtime::Outcome::failed);
    EXPECT_EQ(rig.glyphs(10, 1, 51), first_line);
    EXPECT_EQ(rig.glyphs(11, 1, 41), std::string(second_line) + " 7 ");
    EXPECT_EQ(rig.rt.outcome_code(), 7);
    EXPECT_TRUE(rig.terminal.released);
}

}  // namespace
