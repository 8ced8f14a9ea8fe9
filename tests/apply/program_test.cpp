#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string>

#include "apply/program.h"
#include "stage_rig.h"

namespace {

using apply_test::on;
using apply_test::StageRig;
using testing_support::read_file;
using testing_support::write_file;

// A title-screen key, the file name and the sixteen answers, typed ahead.
void type_whole_form(StageRig& rig, std::string_view file_name, std::initializer_list<std::string_view> answers) {
    rig.terminal.type_text("x");
    rig.type_lines({file_name});
    rig.type_lines(answers);
}

const std::initializer_list<std::string_view> answers{
    "Dana",     "Wexler",   "Cedar Run BBS", "24 hours", "",      "about 40", "Home-grown, v2", "dwex",
    "hunter2",  "555-0100", "555-0101",      "1 \"Elm\" St", "Bluejay, ZZ", "ABCDE", "old", "maybe"};

constexpr std::string_view expected_letter =
    "Dear Coordinator:\r\n"
    "\r\n"
    "Here is my Application to Brackwen.\r\n"
    "\r\n"
    "SysOp First Name   : Dana\r\n"
    "SysOp Last Name    : Wexler\r\n"
    "BBS Name           : Cedar Run BBS\r\n"
    "BBS Hours          : 24 hours\r\n"
    "Number of Users    : \r\n"
    "Daily Calls        : about 40\r\n"
    "BBS Software       : Home-grown, v2\r\n"
    "Logon Name         : dwex\r\n"
    "Logon PW           : hunter2\r\n"
    "BBS Phone          : 555-0100\r\n"
    "Home Phone         : 555-0101\r\n"
    "Address            : 1 \"Elm\" St\r\n"
    "City, State        : Bluejay, ZZ\r\n"
    "Zip                : ABCDE\r\n"
    "Age                : old\r\n"
    "Hub?               : maybe\r\n";

TEST(Program, AWholeRunWritesTheLetterAndLeavesABlankGreyScreen) {
    StageRig rig;
    // An older, longer file of the same name does not survive.
    write_file(rig.folder / "BOARD.APP", std::string(2000, 'x'));
    type_whole_form(rig, "board.app", answers);
    EXPECT_EQ(apply::run_program(rig.services), 0);

    EXPECT_EQ(rig.folder.entries(), std::set<std::string>{"BOARD.APP"});
    EXPECT_EQ(read_file(rig.folder / "BOARD.APP"), expected_letter);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(rig.glyphs(row), std::string(80, ' ')) << "row " << row;
        EXPECT_TRUE(rig.all_in(on(7, 0), row, 1, 80)) << "row " << row;
    }
    EXPECT_EQ(rig.console.get_cursor(), (console::CursorPosition{23, 1}));
    EXPECT_EQ(rig.console.attribute(), on(7, 0));
    EXPECT_EQ(rig.rt.current_error(), 0);
    EXPECT_EQ(rig.terminal.unscripted_waits, 0) << "no exit pause";
    EXPECT_TRUE(rig.terminal.released);
}

TEST(Program, AnEmptyFileNameEndsTheRunBeforeTheForm) {
    StageRig rig;
    type_whole_form(rig, "", answers);
    EXPECT_EQ(apply::run_program(rig.services), 1);

    EXPECT_EQ(rig.glyphs(3, 1, 44), "So you dont want to fill it out?  Your loss.");
    EXPECT_EQ(rig.glyphs(4), std::string(80, ' ')) << "no form drawn";
    EXPECT_TRUE(rig.folder.entries().empty());
    EXPECT_EQ(rig.terminal.unscripted_waits, 0);
}

TEST(Program, BreakDuringFieldEntryLeavesNoFileBehind) {
    StageRig rig;
    rig.terminal.type_text("x");
    rig.type_lines({"board.app"});
    rig.terminal.type_text("Dana\x03");
    EXPECT_EQ(apply::run_program(rig.services), 1);

    EXPECT_EQ(rig.glyphs(4, 21, 31), "Dana*Break*");
    EXPECT_TRUE(rig.folder.entries().empty());
    EXPECT_EQ(rig.system.pauses, 1);
    EXPECT_EQ(rig.terminal.unscripted_waits, 1) << "the exit pause waits for a key";
}

// The letter's first buffer cannot be written, and neither can the file be
// completed when the program's end closes it after the report.
TEST(Program, AFailureWhileTheReportClosesTheFileGoesToTheRunTimeReport) {
    StageRig rig;
    rig.file_system.write_error = ENOMEDIUM;
    rig.file_system.sync_error = ENOMEDIUM;
    const std::string long_answer(40, 'a');
    type_whole_form(rig, "board.app",
                    {long_answer, long_answer, long_answer, long_answer, long_answer, long_answer, long_answer,
                     long_answer, long_answer, long_answer, long_answer, long_answer, long_answer, long_answer,
                     long_answer, long_answer});
    EXPECT_EQ(apply::run_program(rig.services), 2);

    // The program's report, from the cursor the writer left in the status box.
    EXPECT_EQ(rig.glyphs(9, 27, 45), "Thanks for applying");
    EXPECT_EQ(rig.glyphs(10, 1, 51), "An error has occured, Abnormal program termination.");
    EXPECT_EQ(rig.glyphs(11, 1, 42), "Please give this number to the author: 71 ");
    // Below it the run time's report of the failed close, then the exit pause.
    const std::string report = rig.glyphs(13);
    EXPECT_EQ(report.substr(0, 58), "Disk not ready in line 5802 of module APPLY    at address ") << report;
    EXPECT_EQ(rig.glyphs(15, 1, 31), "Hit any key to return to system");
    EXPECT_EQ(rig.system.pauses, 1);
    EXPECT_EQ(rig.terminal.unscripted_waits, 1);
    EXPECT_EQ(rig.folder.entries(), std::set<std::string>{"BOARD.APP"});
}

// Every ending's exit status, and the line standard error gets: for a run
// given up when it is not where the screen is drawn, for a letter when it is,
// and for an error report wherever it is.
struct Ending {
    const char* case_name;
    std::function<void(StageRig&)> arrange;
    int status;
    std::string_view line;
};

class ProgramEnding : public testing::TestWithParam<Ending> {};

TEST_P(ProgramEnding, GivesItsStatusAndTellsStandardErrorWhenTheScreenIsNotThere) {
    for (const bool error_redirected : {true, false}) {
        StageRig rig(runtime::Redirection{.error = error_redirected});
        GetParam().arrange(rig);
        EXPECT_EQ(apply::run_program(rig.services), GetParam().status);
        const bool told = GetParam().status == 2 || error_redirected == (GetParam().status != 0);
        EXPECT_EQ(rig.system.standard_error, told ? std::string(GetParam().line) + "\n" : "");
    }
}

const std::string long_answer(40, 'a');

INSTANTIATE_TEST_SUITE_P(
    Endings, ProgramEnding,
    testing::Values(
        // A letter is told on the screen alone, once it is given back.
        Ending{"Written", [](StageRig& rig) { type_whole_form(rig, "board.app", answers); }, 0,
               "apply: letter written to BOARD.APP"},
        Ending{"EmptyName", [](StageRig& rig) { type_whole_form(rig, "", answers); }, 1,
               "apply: empty file name: no letter written"},
        Ending{"Break",
               [](StageRig& rig) {
                   type_whole_form(rig, "board.app", {});
                   rig.terminal.type_text("Dana\x03");
               },
               1, "apply: break: no letter written"},
        Ending{"TrappedError", [](StageRig& rig) { type_whole_form(rig, "board.a.app", answers); }, 2,
               "apply: cannot write board.a.app: the name breaks the PC's rules for file names (Bad file name, error "
               "64)"},
        // The first failure is the run's, not the one close_run meets after it, and so is what it met.
        Ending{"UntrappedError",
               [](StageRig& rig) {
                   rig.file_system.write_error = ENOSPC;
                   rig.file_system.sync_error = ENOMEDIUM;
                   type_whole_form(rig, "board.app",
                                   {long_answer, long_answer, long_answer, long_answer, long_answer, long_answer,
                                    long_answer, long_answer, long_answer, long_answer, long_answer, long_answer,
                                    long_answer, long_answer, long_answer, long_answer});
               },
               2, "apply: cannot write board.app: the disk is full (No space left on device, error 61)"}),
    [](const auto& info) { return std::string(info.param.case_name); });

}  // namespace
