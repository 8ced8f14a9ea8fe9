#include <gtest/gtest.h>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

// libvterm's cursor shapes.
constexpr int block = 1, underline = 2;

constexpr std::string_view parting = "So you dont want to fill it out?  Your loss.";

// The screen row of the name field, read up to its closing bracket's column.
std::string name_field(Session& s) { return s.screen().row_text(2); }

bool shows_name(Session& s, std::string_view text) {
    return s.wait_until([&] { return name_field(s) == text; });
}

struct Place {
    int row;
    int column;
    bool operator==(const Place&) const = default;
};

// Whether the cursor stayed out of sight while the output from `from` on
// drew, except on the cells where it stood before and where it is left.
::testing::AssertionResult cursor_hidden_meanwhile(const Session& s, std::size_t from, Place before, Place after) {
    VtScreen replay(25, 80);
    const std::string& output = s.output();
    for (std::size_t i = 0; i < output.size(); ++i) {
        replay.write(std::string_view(&output[i], 1));
        if (i < from || !replay.cursor_visible()) continue;
        const Place at{replay.cursor_row(), replay.cursor_column()};
        if (at != before && at != after) {
            return ::testing::AssertionFailure() << "cursor seen at " << at.row << "," << at.column;
        }
    }
    return ::testing::AssertionSuccess();
}

// A change that rewrites several rows hides the cursor first and shows it
// where the change leaves it; an echo at the cursor just moves it on.
TEST(FileNamePrompt, TheCursorIsNotSeenCrossingAMultiRowRewrite) {
    TemporaryFolder dir;
    Session s;
    ASSERT_TRUE(reach_prompt(s));
    ASSERT_TRUE(cursor_at(s, 2, 2));
    s.send(std::string(150, 'a'));
    ASSERT_TRUE(cursor_at(s, 3, 72));
    s.key("Home");
    ASSERT_TRUE(cursor_at(s, 2, 2));
    s.key("Ins");
    ASSERT_TRUE(s.wait_until([&] { return s.screen().cursor_shape() == block; }));
    std::size_t from = s.output().size();
    s.send("x");
    ASSERT_TRUE(s.wait_until([&] { return s.screen().span(3, 72, 73) == "a " && s.screen().cursor_row() == 2; }));
    EXPECT_TRUE(cursor_hidden_meanwhile(s, from, {2, 2}, {2, 3})) << "Insert at Home";
    from = s.output().size();
    s.key("Esc");
    ASSERT_TRUE(s.wait_until([&] { return s.screen().span(3, 1, 80) == std::string(80, ' '); }));
    ASSERT_TRUE(cursor_at(s, 2, 2));
    EXPECT_TRUE(cursor_hidden_meanwhile(s, from, {2, 3}, {2, 2})) << "Esc on a wrapped answer";
    from = s.output().size();
    s.send("b");
    ASSERT_TRUE(cursor_at(s, 2, 3));
    EXPECT_TRUE(cursor_hidden_meanwhile(s, from, {2, 2}, {2, 3})) << "an echo";
}

TEST(FileNamePrompt, EditingKeysAsTheTerminalSendsThemAndBreakAfterTheText) {
    TemporaryFolder dir;
    Session s;
    ASSERT_TRUE(reach_prompt(s));
    ASSERT_TRUE(cursor_at(s, 2, 2));
    // Every edit starts in overwrite mode.
    EXPECT_EQ(s.screen().cursor_shape(), underline);

    s.send("XBRD.APX");
    s.key("Backspace");
    s.send("P");
    ASSERT_TRUE(shows_name(s, "[XBRD.APP    ]"));
    s.key("Home");
    s.key("Del");
    ASSERT_TRUE(shows_name(s, "[BRD.APP     ]"));
    s.key("Right");
    s.key("Ins");
    ASSERT_TRUE(s.wait_until([&] { return s.screen().cursor_shape() == block; })) << "no insert cursor";
    // Function keys are ignored and Alt-letters only ring: insert mode stays on.
    const int bells = s.screen().bells();
    for (const char* key : {"F1", "F5", "F12", "Alt-x"}) s.key(key);
    s.send("OA");
    ASSERT_TRUE(shows_name(s, "[BOARD.APP   ]")) << name_field(s);
    EXPECT_EQ(s.screen().bells(), bells + 1);
    // End leaves insert mode: the extension is typed over.
    s.key("End");
    s.key("Ctrl-Left");
    s.send("TXT");
    ASSERT_TRUE(shows_name(s, "[BOARD.TXT   ]")) << name_field(s);
    EXPECT_EQ(s.screen().cursor_shape(), underline);
    EXPECT_EQ(s.screen().cell(2, 2).fg, pc(15));
    EXPECT_EQ(s.screen().cell(2, 2).bg, pc(0));

    // Break with the cursor at the start: the report follows the end of the text.
    s.key("Home");
    ASSERT_TRUE(cursor_at(s, 2, 2));
    s.key("Ctrl-c");
    ASSERT_TRUE(s.wait_for_text("Hit any key to return to system")) << s.screen().text();
    EXPECT_EQ(name_field(s), "[BOARD.TXT*Break*");
    EXPECT_EQ(s.screen().row_text(3), "Hit any key to return to system");
    // The exit pause waits for a key.
    ASSERT_TRUE(past_exit_pause(s));
    ASSERT_TRUE(s.running());
    s.key("y");
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->exited(1)) << end->describe();
    EXPECT_TRUE(terminal_as_found(s));
    EXPECT_TRUE(s.screen().cursor_visible());
    EXPECT_EQ(name_field(s), "[BOARD.TXT*Break*");
    EXPECT_TRUE(dir.entries().empty());
}

struct EmptyNameCase {
    const char* name;
    std::vector<std::string> lines;  // each sent, then Enter
    int message_row;
};

class EmptyName : public ::testing::TestWithParam<EmptyNameCase> {};

TEST_P(EmptyName, EndsTheRunWithTheMessageAndNoFile) {
    const EmptyNameCase& c = GetParam();
    TemporaryFolder dir;
    Session s;
    ASSERT_TRUE(reach_prompt(s));
    for (const std::string& line : c.lines) s.send(line + "\r");
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(1)) << end->describe();
    EXPECT_EQ(s.screen().row_text(c.message_row), parting) << s.screen().text();
    EXPECT_EQ(s.screen().cell(c.message_row, 1).fg, pc(15));
    EXPECT_EQ(s.screen().cursor_row(), c.message_row + 1);
    EXPECT_EQ(s.screen().cursor_column(), 1);
    EXPECT_TRUE(terminal_as_found(s));
    EXPECT_TRUE(dir.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, EmptyName,
                         ::testing::Values(EmptyNameCase{"EnterAlone", {""}, 3},
                                           EmptyNameCase{"BlanksOnly", {"    "}, 3},
                                           EmptyNameCase{"TwoQuotes", {"\"\""}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileNamePrompt, TwoItemsAreAskedForAgainBelow) {
    TemporaryFolder dir;
    Session s;
    ASSERT_TRUE(reach_prompt(s));
    s.send("a,b\r");
    ASSERT_TRUE(s.wait_for_text("Redo from start"));
    VtScreen& v = s.screen();
    // The rejected attempt stays; row 3 is left alone.
    EXPECT_EQ(v.row_text(2), "[a,b         ]");
    EXPECT_EQ(v.row_text(3), "");
    EXPECT_EQ(v.row_text(4), "Redo from start");
    EXPECT_EQ(v.cell(4, 1).fg, pc(15));
    EXPECT_TRUE(cursor_at(s, 5, 1)) << v.cursor_row() << "," << v.cursor_column();
    EXPECT_EQ(v.cursor_shape(), underline);
    // The new edit is typed there, in the same colours; its answer counts.
    s.send("x");
    ASSERT_TRUE(s.wait_until([&] { return v.row_text(5) == "x"; }));
    EXPECT_EQ(v.cell(5, 1).fg, pc(15));
    s.key("Backspace");
    s.key("Enter");
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited(1)) << end->describe();
    EXPECT_EQ(v.row_text(6), parting) << v.text();
    EXPECT_TRUE(dir.entries().empty());
}

TEST(FileNamePrompt, BreakWithOutputRedirectedEndsWithoutThePause) {
    TemporaryFolder dir;
    Options options;
    options.stdout_path = (dir / "out.txt").string();
    Session s(options);
    ASSERT_TRUE(reach_prompt(s));
    s.send("BOARD");
    s.key("Left");
    ASSERT_TRUE(shows_name(s, "[BOARD       ]"));
    s.key("Ctrl-c");
    // No key is pressed: the run must end by itself.
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "waits for a key\n" << s.screen().text();
    EXPECT_TRUE(end->exited(1)) << end->describe();
    EXPECT_TRUE(terminal_as_found(s));
    EXPECT_EQ(dir.entries(), std::set<std::string>{"out.txt"});
    // The report goes to standard output, the pause prompt nowhere.
    const std::string out = read_file(dir / "out.txt");
    EXPECT_NE(out.find("*Break*"), std::string::npos) << out;
    EXPECT_EQ(out.find("Hit any key"), std::string::npos) << out;
    EXPECT_EQ(s.screen().text().find("Hit any key"), std::string::npos);
}

}  // namespace
}  // namespace e2e
