#include <gtest/gtest.h>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

const std::string letter = read_file(fixture("letter.txt"));

// The screen the writer leaves: blank, grey on black.
::testing::AssertionResult blank_grey_on_black(const VtScreen& v) {
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const Cell cell = v.cell(row, column);
            if (cell.ch != U' ' || !(cell.bg == pc(0) || (cell.bg.is_default && !cell.bg.indexed))) {
                return ::testing::AssertionFailure() << row << "," << column << " holds U+" << std::hex
                                                     << static_cast<unsigned>(cell.ch) << " on "
                                                     << describe(cell.bg);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

void expect_written_and_ended(Session& s, const TemporaryFolder& dir, std::set<std::string> files) {
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe();
    const VtScreen& v = s.screen();
    EXPECT_EQ(dir.entries(), files) << v.text();
    EXPECT_EQ(read_file(dir / "BOARD.APP"), letter);
    EXPECT_TRUE(blank_grey_on_black(v)) << v.text();
    EXPECT_EQ(v.cursor_row(), 23);
    EXPECT_EQ(v.cursor_column(), 1);
    EXPECT_TRUE(v.cursor_visible());
    EXPECT_EQ(v.scrolled_lines(), 0);
    EXPECT_TRUE(terminal_as_found(s));
    // Each status text was on the terminal before the screen was cleared:
    // replaying the output byte by byte passes through every state it showed.
    VtScreen replay(25, 80);
    std::set<std::string> shown;
    for (const char byte : s.output()) {
        replay.write(std::string_view(&byte, 1));
        shown.insert(replay.span(9, 27, 46));
    }
    for (const char* status : {"Opening File        ", "Writing Application ", "Closing File        ",
                               "FINISHED!           ", "Thanks for applying ", "Finished Application"}) {
        EXPECT_TRUE(shown.contains(status)) << status;
    }
}

TEST(Application, TypedAheadRunWritesTheLetterOverAnOldFileAndLeavesABlankScreen) {
    ASSERT_FALSE(letter.empty()) << "no fixture " << fixture("letter.txt");
    TemporaryFolder dir;
    // A longer file of the name: its content must not survive.
    write_file(dir / "BOARD.APP", std::string(2000, 'x'));
    Session s;
    ASSERT_TRUE(reach_prompt(s));
    // Everything at once: keys typed ahead wait for the read that takes them.
    s.send("board.app\r" + typed_answers());
    expect_written_and_ended(s, dir, {"BOARD.APP"});
}

TEST(Application, AnswersFromRedirectedStandardInput) {
    TemporaryFolder dir;
    std::string input = "board.app\n";
    for (const std::string_view answer : answers) input += std::string(answer) + "\n";
    write_file(dir / "answers.txt", input);
    Options options;
    options.stdin_path = (dir / "answers.txt").string();
    Session s(options);
    // The title screen still takes its key from the terminal.
    ASSERT_TRUE(s.wait_for_text("Quorvane Application"));
    s.key("x");
    expect_written_and_ended(s, dir, {"BOARD.APP", "answers.txt"});
}

struct OpenFailure {
    const char* case_name;
    const char* name;
};

class FailedOpen : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(FailedOpen, ReportsTheNumberUnderTheStatusBox) {
    TemporaryFolder dir;
    Session s;
    ASSERT_TRUE(reach_prompt(s));
    s.send(std::string(GetParam().name) + "\r" + typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe();
    EXPECT_TRUE(dir.entries().empty());

    const VtScreen& v = s.screen();
    EXPECT_EQ(v.span(8, 25, 53), "╔" + times("═", 27) + "╗");
    EXPECT_EQ(v.span(9, 25, 53), "║ Thanks for applying       ║");
    EXPECT_EQ(v.cell(9, 27).fg, pc(15));
    EXPECT_EQ(v.cell(9, 27).bg, pc(2));
    // The report: from column 1 of the row below the status text, over the box's bottom.
    EXPECT_EQ(v.span(10, 1, 51), "An error has occured, Abnormal program termination.");
    EXPECT_EQ(v.cell(10, 52).ch, U'═');
    EXPECT_EQ(v.cell(10, 53).ch, U'╝');
    EXPECT_EQ(v.cell(10, 53).bg, pc(2));
    EXPECT_EQ(v.span(11, 1, 42), "Please give this number to the author: 76 ");
    for (int column : {1, 51}) {
        EXPECT_EQ(v.cell(10, column).fg, pc(14)) << column;
        EXPECT_EQ(v.cell(10, column).bg, pc(0)) << column;
    }
    EXPECT_EQ(v.cell(11, 38).fg, pc(14));
    for (int column : {39, 40, 41, 42}) {
        if (v.cell(11, column).ch != U' ') {
            EXPECT_EQ(v.cell(11, column).fg, pc(12)) << column;
        }
        EXPECT_EQ(v.cell(11, column).bg, pc(0)) << column;
    }
    EXPECT_EQ(v.cursor_row(), 12);
    EXPECT_EQ(v.cursor_column(), 1);
    EXPECT_TRUE(terminal_as_found(s));
}

INSTANTIATE_TEST_SUITE_P(MissingFolder, FailedOpen,
                         ::testing::Values(OpenFailure{"Backslash", "NOPE\\X.APP"},
                                           OpenFailure{"Slash", "NOPE/X.APP"}),
                         [](const auto& info) { return std::string(info.param.case_name); });

}  // namespace
}  // namespace e2e
