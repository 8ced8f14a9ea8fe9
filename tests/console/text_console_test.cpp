#include "console/text_console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/run_error.h"
#include "support/fake_terminal.h"
#include "support/screen_rows.h"

using console::CursorPosition;
using console::KeyEvent;
using console::TextConsole;
using testing_support::glyphs;

namespace {

struct ConsoleTest : ::testing::Test {
    testing_support::FakeTerminal terminal;
    TextConsole con{terminal};

    int raised(const std::function<void()>& action) {
        try {
            action();
        } catch (const runtime::RunError& e) {
            return e.code;
        }
        return 0;
    }
};

std::string digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
    return s;
}

TEST_F(ConsoleTest, StartsBlankInGreyWithCursorHomeAndHidden) {
    EXPECT_EQ(con.get_cursor(), (CursorPosition{1, 1}));
    EXPECT_EQ(con.attribute(), 7);
    EXPECT_FALSE(con.cursor_visible());
    EXPECT_EQ(con.cell(25, 80), (console::ScreenCell{' ', 7}));
}

// Where the cursor ends after a sequence of writes from a starting cell.
struct PlacementCase {
    const char* name;
    CursorPosition start;
    std::function<void(TextConsole&)> writes;
    CursorPosition end;
};

TEST_F(ConsoleTest, WritesLeaveTheCursorWhereTheirTextEnds) {
    const PlacementCase cases[] = {
        {"80 bytes with write_line fill one row", {2, 1}, [](TextConsole& c) { c.write_line(digits(80)); }, {3, 1}},
        {"21 full lines fill rows 2-22", {2, 1},
         [](TextConsole& c) { for (int i = 0; i < 21; ++i) c.write_line(digits(80)); }, {23, 1}},
        {"80 bytes with write_text stop past the edge", {5, 1}, [](TextConsole& c) { c.write_text(digits(80)); }, {5, 81}},
        {"one byte after the edge starts the next row", {5, 1},
         [](TextConsole& c) { c.write_text(digits(80)); c.write_text("x"); }, {6, 2}},
        {"empty line after the edge moves one row only", {5, 1},
         [](TextConsole& c) { c.write_text(digits(80)); c.write_line(""); }, {6, 1}},
        {"60 bytes from column 21 fit", {7, 21}, [](TextConsole& c) { c.write_line(digits(60)); }, {8, 1}},
        {"61 bytes from column 21 start below", {7, 21}, [](TextConsole& c) { c.write_line(digits(61)); }, {9, 1}},
        {"51 bytes from column 41 start below", {9, 41}, [](TextConsole& c) { c.write_line(digits(51)); }, {11, 1}},
        {"50 bytes from column 31 fit exactly", {9, 31}, [](TextConsole& c) { c.write_text(digits(50)); }, {9, 81}},
        {"empty text never moves", {9, 81}, [](TextConsole& c) { c.write_text(""); }, {9, 81}},
        {"tab at column 75 ends past the edge", {3, 75}, [](TextConsole& c) { c.write_char(9); }, {3, 81}},
        {"tab from column 1 writes eight", {3, 1}, [](TextConsole& c) { c.write_char(9); }, {3, 9}},
        {"tab from column 80", {3, 80}, [](TextConsole& c) { c.write_char(9); }, {3, 81}},
        {"CR inside text ends the line", {3, 1}, [](TextConsole& c) { c.write_text("ab\rcd"); }, {4, 3}},
        {"LF inside text ends the line", {3, 5}, [](TextConsole& c) { c.write_text("ab\ncd"); }, {4, 3}},
        {"code 8 is a glyph", {3, 5}, [](TextConsole& c) { c.write_text("a\bb"); }, {3, 8}},
        {"code 11 homes", {9, 9}, [](TextConsole& c) { c.write_char(11); }, {1, 1}},
        {"code 28 wraps right inside the window", {3, 80}, [](TextConsole& c) { c.write_char(28); }, {4, 1}},
        {"code 28 stays on row 24", {24, 81}, [](TextConsole& c) { c.write_char(28); }, {24, 81}},
        {"code 28 stays on row 25", {25, 80}, [](TextConsole& c) { c.write_char(28); }, {25, 80}},
        {"code 29 wraps left", {3, 1}, [](TextConsole& c) { c.write_char(29); }, {2, 80}},
        {"code 29 stays on row 1", {1, 1}, [](TextConsole& c) { c.write_char(29); }, {1, 1}},
        {"code 29 stays on row 25", {25, 1}, [](TextConsole& c) { c.write_char(29); }, {25, 1}},
        {"code 29 from past the edge", {3, 81}, [](TextConsole& c) { c.write_char(29); }, {3, 80}},
        {"code 30 up", {3, 4}, [](TextConsole& c) { c.write_char(30); }, {2, 4}},
        {"code 30 not from row 25", {25, 4}, [](TextConsole& c) { c.write_char(30); }, {25, 4}},
        {"code 31 down", {3, 4}, [](TextConsole& c) { c.write_char(31); }, {4, 4}},
        {"code 31 not from row 24", {24, 4}, [](TextConsole& c) { c.write_char(31); }, {24, 4}},
        {"bell does not move", {3, 4}, [](TextConsole& c) { c.write_char(7); }, {3, 4}},
        {"line end on row 24 scrolls and stays", {24, 10}, [](TextConsole& c) { c.line_end(); }, {24, 1}},
        {"line end on row 25 goes to row 24", {25, 10}, [](TextConsole& c) { c.line_end(); }, {24, 1}},
        {"glyph past the edge of row 25 lands on row 24", {25, 81}, [](TextConsole& c) { c.write_char('x'); }, {24, 2}},
    };
    for (const PlacementCase& test : cases) {
        testing_support::FakeTerminal t;
        TextConsole c(t);
        c.set_cursor(test.start);
        test.writes(c);
        EXPECT_EQ(c.get_cursor(), test.end) << test.name;
    }
}

TEST_F(ConsoleTest, SixtyOneBytesFromColumn21LeaveTheRowAlone) {
    con.locate(7, 21);
    con.write_line(digits(61));
    EXPECT_EQ(glyphs(con, 7), std::string(80, ' '));
    EXPECT_EQ(glyphs(con, 8, 1, 61), digits(61));
}

TEST_F(ConsoleTest, WriteNumberIsOneItemWithSignAndTrailingBlank) {
    con.write_text(std::string(38, 'x'));
    con.write_number(53);
    EXPECT_EQ(glyphs(con, 1, 39, 43), " 53  ");
    EXPECT_EQ(con.get_cursor(), (CursorPosition{2, 1}));
    con.write_number(0);
    EXPECT_EQ(glyphs(con, 2, 1, 4), " 0  ");
    con.write_number(-32768);
    EXPECT_EQ(glyphs(con, 3, 1, 8), "-32768  ");
    con.write_number(-7);
    EXPECT_EQ(glyphs(con, 4, 1, 4), "-7  ");
    // The trailing blank counts when placing: four characters do not fit in three columns.
    con.locate(5, 78);
    con.write_number(53);
    EXPECT_EQ(glyphs(con, 6, 1, 4), " 53 ");
}

TEST_F(ConsoleTest, GlyphsTakeTheCurrentAttributeAndControlCodesWriteNone) {
    con.set_color(15, 1);
    con.write_text(std::string("a\x01\x08\x7f\xff", 5));
    EXPECT_EQ(con.cell(1, 1), (console::ScreenCell{'a', 0x1F}));
    EXPECT_EQ(con.cell(1, 2).glyph, 1);
    EXPECT_EQ(con.cell(1, 3).glyph, 8);
    EXPECT_EQ(con.cell(1, 4).glyph, 127);
    EXPECT_EQ(con.cell(1, 5).glyph, 255);
    con.write_text("\a");
    EXPECT_EQ(terminal.bells, 1);
    EXPECT_EQ(con.cell(1, 6).glyph, ' ');
}

TEST_F(ConsoleTest, TabWritesBlanksInTheCurrentColours) {
    con.set_color(7, 1);
    con.locate(3, 75);
    con.write_char(9);
    for (int column = 75; column <= 80; ++column) EXPECT_EQ(con.cell(3, column), (console::ScreenCell{' ', 0x17}));
    EXPECT_EQ(con.cell(3, 74).attribute, 7);
}

TEST_F(ConsoleTest, ScrollingMovesRowsOneToTwentyFourOnly) {
    for (int row = 1; row <= 25; ++row) {
        con.locate(row, 1);
        con.write_text(std::string(1, static_cast<char>('A' + row - 1)));
    }
    con.set_color(15, 1);
    con.locate(24, 5);
    con.line_end();
    EXPECT_EQ(glyphs(con, 1, 1, 1), "B");
    EXPECT_EQ(glyphs(con, 23, 1, 1), "X");
    EXPECT_EQ(con.cell(24, 1), (console::ScreenCell{' ', 0x1F}));
    EXPECT_EQ(con.cell(24, 80), (console::ScreenCell{' ', 0x1F}));
    EXPECT_EQ(glyphs(con, 25, 1, 1), "Y");
    // A glyph past the edge of row 25 scrolls the window and lands on row 24; row 25 keeps its text.
    con.set_cursor({25, 81});
    con.write_char('z');
    EXPECT_EQ(glyphs(con, 24, 1, 1), "z");
    EXPECT_EQ(glyphs(con, 23, 1, 1), " ");
    EXPECT_EQ(glyphs(con, 25, 1, 1), "Y");
}

TEST_F(ConsoleTest, ClearScreenUsesTheCurrentColoursOnAllRows) {
    con.write_text("junk");
    con.set_color(15, 1);
    con.clear_screen();
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) ASSERT_EQ(con.cell(row, column), (console::ScreenCell{' ', 0x1F}));
    }
    EXPECT_EQ(con.get_cursor(), (CursorPosition{1, 1}));
    con.locate(5, 5);
    con.write_char(12);
    EXPECT_EQ(con.get_cursor(), (CursorPosition{1, 1}));
}

TEST_F(ConsoleTest, SetColorBuildsTheAttributeByte) {
    con.set_color(7, 9);
    EXPECT_EQ(con.attribute(), 0x17);
    con.set_color(7, 1);
    EXPECT_EQ(con.attribute(), 0x17);
    con.set_color(30, 4);
    EXPECT_EQ(con.attribute(), 0x80 | 0x40 | 14);
}

TEST_F(ConsoleTest, OutOfRangeArgumentsRaiseFiveAndChangeNothing) {
    con.locate(3, 4);
    con.set_color(14, 2);
    const int bad_calls[][2] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}};
    for (const auto& call : bad_calls) {
        EXPECT_EQ(raised([&] { con.locate(call[0], call[1]); }), 5) << call[0] << "," << call[1];
    }
    EXPECT_EQ(raised([&] { con.set_color(32, 0); }), 5);
    EXPECT_EQ(raised([&] { con.set_color(15, 16); }), 5);
    EXPECT_EQ(raised([&] { con.set_color(-1, 0); }), 5);
    EXPECT_EQ(raised([&] { TextConsole::repeat_char(-1, 196); }), 5);
    EXPECT_EQ(raised([&] { TextConsole::char_string(256); }), 5);
    EXPECT_EQ(raised([&] { TextConsole::char_string(-1); }), 5);
    EXPECT_EQ(con.get_cursor(), (CursorPosition{3, 4}));
    EXPECT_EQ(con.attribute(), 0x2E);
    EXPECT_EQ(raised([&] { con.locate(25, 80); }), 0);
}

TEST_F(ConsoleTest, StringBuilders) {
    EXPECT_EQ(TextConsole::repeat_char(0, 196), "");
    EXPECT_EQ(TextConsole::repeat_char(3, 196), "\xC4\xC4\xC4");
    EXPECT_EQ(TextConsole::char_string(177), "\xB1");
    EXPECT_EQ(TextConsole::char_string(0), std::string(1, '\0'));
}

TEST_F(ConsoleTest, FunctionKeyLine) {
    con.set_color(0, 7);
    con.locate(10, 10);
    con.switch_key_line(true);
    EXPECT_EQ(glyphs(con, 25), "1       2       3       4       5       6       7       8       9       10      ");
    EXPECT_EQ(con.cell(25, 1).attribute, 0x70);
    EXPECT_EQ(con.get_cursor(), (CursorPosition{10, 10}));
    EXPECT_EQ(raised([&] { con.locate(25, 1); }), 5);
    con.clear_screen();
    EXPECT_EQ(glyphs(con, 25, 1, 2), "1 ");
    con.set_color(7, 0);
    con.switch_key_line(false);
    EXPECT_EQ(glyphs(con, 25), std::string(80, ' '));
    EXPECT_EQ(con.cell(25, 1).attribute, 7);
    EXPECT_EQ(raised([&] { con.locate(25, 1); }), 0);
}

TEST_F(ConsoleTest, PollKeyDropsBreakCode253AndUnknownKeys) {
    EXPECT_EQ(con.poll_key(), "");
    terminal.type({{'a', 30}});
    EXPECT_EQ(con.poll_key(), "a");
    EXPECT_EQ(con.poll_key(), "");
    terminal.type({{0, 72}});
    EXPECT_EQ(con.poll_key(), std::string("\0\x48", 2));
    terminal.type({{0, 0}, {'a', 30}});
    EXPECT_EQ(con.poll_key(), "a");
    terminal.type({{0, 0}});
    EXPECT_EQ(con.poll_key(), "");
    terminal.type({{0, 200}, {'a', 30}});
    EXPECT_EQ(con.poll_key(), "");
    EXPECT_EQ(con.poll_key(), "a");
    terminal.type({{253, 0}, {3, 46}});
    EXPECT_EQ(con.poll_key(), "");
    EXPECT_EQ(con.poll_key(), "\x03");
    EXPECT_FALSE(con.cursor_visible());
}

TEST_F(ConsoleTest, ReadKeyWithWaitSkipsDroppedKeys) {
    terminal.type({{0, 200}, {253, 0}, {0, 0}, {'b', 48}});
    EXPECT_EQ(con.read_key(true), (KeyEvent{0, 0}));
    EXPECT_EQ(con.read_key(true), (KeyEvent{'b', 48}));
    EXPECT_EQ(con.read_key(false), std::nullopt);
}

TEST_F(ConsoleTest, TeletypeOutputKeepsCellColoursAndScrollsAllRows) {
    con.set_color(15, 1);
    con.clear_screen();
    con.set_color(4, 0);
    con.locate(3, 5);
    for (const char c : std::string("ab\r\ncd")) con.write_teletype(static_cast<std::uint8_t>(c));
    EXPECT_EQ(con.cell(3, 5), (console::ScreenCell{'a', 0x1F}));
    EXPECT_EQ(con.cell(4, 1), (console::ScreenCell{'c', 0x1F}));
    EXPECT_EQ(con.get_cursor(), (CursorPosition{4, 3}));
    con.locate(25, 1);
    con.write_teletype('z');
    con.write_teletype('\n');
    EXPECT_EQ(glyphs(con, 24, 1, 1), "z");
    EXPECT_EQ(glyphs(con, 25), std::string(80, ' '));
    EXPECT_EQ(glyphs(con, 2, 5, 5), "a") << "row 3 moved up with the whole screen";
    EXPECT_EQ(con.get_cursor(), (CursorPosition{25, 2}));
}

// The terminal is given every state an operation leaves, once, and the frame
// the console stands in when it has to wait for a key.
TEST_F(ConsoleTest, EachOperationThatChangesCellsPresentsTheStateItLeft) {
    std::vector<std::pair<std::string, console::Moment>> presented;
    terminal.watch = [&](const console::Frame& frame, console::Moment moment) {
        std::string row;
        for (int column = 1; column <= 3; ++column) row += static_cast<char>(frame.at(4, column).glyph);
        presented.emplace_back(row, moment);
    };
    const auto passing = console::Moment::passing;
    con.locate(4, 1);
    con.write_text("ab");
    con.locate(4, 1);
    con.write_text("ab");
    con.set_color(14, 1);
    con.show_cursor(console::CursorShape::underline);
    con.write_text("c");
    con.line_end();
    con.write_char(12);
    terminal.type({{'x', 45}});
    con.read_key(true);
    terminal.bursts.push_back({{{'y', 21}}, {}});
    con.read_key(true);
    const std::vector<std::pair<std::string, console::Moment>> expected{
        {"ab ", passing}, {"abc", passing}, {"   ", passing}, {"   ", console::Moment::standing}};
    EXPECT_EQ(presented, expected)
        << "nothing for unchanged cells, a line end, colours, the cursor or a key that was waiting";
    EXPECT_TRUE(terminal.shown.cursor_visible);
}

// Keeps every presentation, with the old values of the cells it changed.
struct RecordingTerminal : testing_support::FakeTerminal {
    struct Presented {
        console::Frame frame;
        console::CellSet changed;
        std::vector<console::CellBefore> overwritten;
    };
    std::vector<Presented> presented;

    void present(const console::Frame& frame, const console::Presentation& presentation) override {
        FakeTerminal::present(frame, presentation);
        presented.push_back({frame, presentation.changed,
                             {presentation.overwritten.begin(), presentation.overwritten.end()}});
    }
};

// Each case: a step from a screen of 24 rows of their own letter, the
// cursor at row 24 column 81, and the cells it changes.
struct OverwriteCase {
    const char* name;
    std::function<void(TextConsole&)> step;
    std::size_t cells;
};

// A presentation brings each cell it changed once, with its value in the
// frame presented before: put back, they give that frame's cells.
TEST(ConsoleOverwrites, EachPresentationBringsTheCellsItChangedAsTheyWere) {
    const OverwriteCase cases[] = {
        {"a single cell", [](TextConsole& c) { c.locate(3, 5); c.write_text("Q"); }, 1},
        {"a cell written twice before one presentation",
         [](TextConsole& c) {
             c.show_with_the_next_wait();
             c.locate(3, 5);
             c.write_text("Q");
             c.locate(3, 5);
             c.write_text("R");
             c.present();
         },
         1},
        {"a scroll of the text window", [](TextConsole& c) { c.line_end(); }, 24 * 80},
        {"standard output's line feed on row 25",
         [](TextConsole& c) {
             c.locate(25, 1);
             c.write_teletype('\n');
         },
         24 * 80},
        {"a clear in new colours", [](TextConsole& c) { c.set_color(14, 1); c.clear_screen(); }, 25 * 80},
    };
    for (const OverwriteCase& c : cases) {
        RecordingTerminal terminal;
        TextConsole con{terminal};
        for (int row = 1; row <= 24; ++row) {
            con.locate(row, 1);
            con.write_text(std::string(80, static_cast<char>('A' + row)));
        }
        const console::Frame before = terminal.presented.back().frame;
        terminal.presented.clear();
        c.step(con);
        ASSERT_EQ(terminal.presented.size(), 1U) << c.name;
        const RecordingTerminal::Presented& presented = terminal.presented.back();
        console::Frame undone = presented.frame;
        console::CellSet listed;
        for (const console::CellBefore& cell : presented.overwritten) {
            EXPECT_FALSE(listed.test(cell.index)) << c.name << ": cell " << cell.index << " twice";
            listed.set(cell.index);
            undone.cells[cell.index] = cell.value;
        }
        EXPECT_EQ(listed, presented.changed) << c.name;
        EXPECT_EQ(presented.changed.count(), c.cells) << c.name;
        EXPECT_TRUE(undone.cells == before.cells) << c.name;
    }
}

TEST_F(ConsoleTest, CloseSwitchesTheKeyLineOffAndReleases) {
    con.switch_key_line(true);
    con.close_console();
    EXPECT_FALSE(con.key_line_on());
    EXPECT_EQ(glyphs(con, 25), std::string(80, ' '));
    EXPECT_TRUE(terminal.released);
}

}  // namespace
