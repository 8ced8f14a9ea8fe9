#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/run_error.h"
#include "support/rig.h"

using console::CursorPosition;
using console::CursorShape;
using testing_support::on;
using testing_support::Rig;

namespace {

std::string repeated(std::size_t count, char c = 'x') { return std::string(count, c); }

// "1" to "10" in fields of eight columns.
std::string key_line() {
    return "1       2       3       4       5       6       7       8       9       10      ";
}

struct Row {
    int row;
    int column;
    std::string glyphs;
};

// A key script typed into read_line (no line end) from `start` on a blank
// screen: the text returned, where Enter left the cursor, the bells, and rows
// of the screen afterwards.
struct EditCase {
    const char* name;
    std::string keys;
    std::string text;
    CursorPosition cursor;
    int bells = 0;
    std::vector<Row> rows = {};
    CursorPosition start = {5, 21};
};

void check_edit(const EditCase& c, bool slowly) {
    SCOPED_TRACE(std::string(c.name) + (slowly ? " (typed slowly)" : " (typed ahead)"));
    Rig rig;
    rig.console.set_cursor(c.start);
    if (slowly) {
        rig.type_slowly(c.keys);
    } else {
        rig.type(c.keys);
    }
    EXPECT_EQ(rig.input.read_line("", false), c.text);
    EXPECT_EQ(rig.console.get_cursor(), c.cursor);
    EXPECT_EQ(rig.terminal.bells, c.bells);
    for (const Row& row : c.rows) {
        const int last = row.column + static_cast<int>(row.glyphs.size()) - 1;
        EXPECT_EQ(rig.glyphs(row.row, row.column, last), row.glyphs) << "row " << row.row;
    }
    // The cursor is shown at every wait, never past the edge, and hidden after.
    for (const auto& wait : rig.terminal.waits) {
        EXPECT_TRUE(wait.visible);
        EXPECT_LE(wait.cursor.column, console::screen_columns);
    }
    EXPECT_FALSE(rig.console.cursor_visible());
    EXPECT_TRUE(rig.terminal.bursts.empty()) << "keys left untyped";
    EXPECT_EQ(rig.terminal.unscripted_waits, 0);
}

// Scripts without '|' give the same result typed ahead and typed one key per
// wait; a script with '|' is typed in the bursts it gives.
void check_edits(const std::vector<EditCase>& cases) {
    for (const EditCase& c : cases) {
        check_edit(c, false);
        if (c.keys.find('|') == std::string::npos) check_edit(c, true);
    }
}

TEST(LineEditor, TypingDeletingAndErasing) {
    check_edits({
        {"typed text, cursor behind it", "hello<Enter>", "hello", {5, 26}, 0, {{5, 21, "hello "}}},
        {"Enter on an empty line", "<Enter>", "", {5, 21}},
        {"blanks around the words are kept", "   two words   <Enter>", "   two words   ", {5, 36}},
        {"overwrite past the end", "abcdef<Home><Right><Right>XYZWV<Enter>", "abXYZWV", {5, 28}, 0,
         {{5, 21, "abXYZWV "}}},
        {"insert before the cursor", "abcdef<Home><Right><Ins>XY<Enter>", "aXYbcdef", {5, 24}, 0,
         {{5, 21, "aXYbcdef "}}},
        {"Ctrl-R switches insert mode", "abc<Home><^R>X<^R>Y<Enter>", "XYbc", {5, 23}},
        {"Backspace at 0 deletes the first character", "abc<Home><BS><Enter>", "bc", {5, 21}, 0, {{5, 21, "bc "}}},
        {"Backspace on an empty line is silent", "<BS><BS><Enter>", "", {5, 21}},
        {"Backspace deletes before the cursor", "abcd<Left><BS><Enter>", "abd", {5, 23}, 0, {{5, 21, "abd "}}},
        {"Ctrl-H is Backspace", "ab<^H><Enter>", "a", {5, 22}, 0, {{5, 21, "a "}}},
        {"Del under the cursor, nothing at the end", "abcd<Home><Del><End><Del><Enter>", "bcd", {5, 24}, 0,
         {{5, 21, "bcd "}}},
        {"Ctrl-E cuts at the cursor", "abcdef<Home><Right><Right><^E><Enter>", "ab", {5, 23}, 0,
         {{5, 21, "ab    "}}},
        {"Ctrl-End cuts at the cursor", "abcdef<Left><Left><CEnd>x<Enter>", "abcdx", {5, 26}, 0, {{5, 21, "abcdx "}}},
        {"Esc erases the whole line", "abcdef<Left><Esc>xy<Enter>", "xy", {5, 23}, 0, {{5, 21, "xy    "}}},
        {"Ctrl-U erases the whole line", "abc<^U><Enter>", "", {5, 21}, 0, {{5, 21, "   "}}},
        {"Ctrl letters that are characters show their glyphs",
         "<^A><^D><^O><^P><^Q><^S><^V><^W><^X><^Y><^Z><#127><#255><Enter>",
         "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x7f\xff", {5, 34}, 0,
         {{5, 21, "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x7f\xff"}}},
    });
}

TEST(LineEditor, MovingRightAndTab) {
    check_edits({
        {"Right at the end adds a blank", "ab<Right>c<Enter>", "ab c", {5, 25}},
        {"Ctrl-\\ at the end adds a blank", "ab<#28>c<Enter>", "ab c", {5, 25}},
        {"Right over the text changes nothing", "abc<Home><Right>X<Enter>", "aXc", {5, 23}},
        {"Ctrl-] steps left", "abc<#29>X<Enter>", "abX", {5, 24}},
        {"Home and End", "abcdef<Home>X<End>Y<Enter>", "XbcdefY", {5, 28}},
        {"Ctrl-K and Ctrl-N", "abc<^K>X<^N>Y<Enter>", "XbcY", {5, 25}},
        {"Tab at position 3 enters five blanks", "abc<Tab>d<Enter>", "abc     d", {5, 30}, 0,
         {{5, 21, "abc     d"}}},
        // Counted on the text, not on the screen column (21).
        {"Tab at 0 enters eight, at 7 one", "<Tab>abcdefg<^I>x<Enter>", "        abcdefg x", {5, 38}},
        {"Tab overwrites in overwrite mode", "abcdefghij<Home><Right><Tab><Enter>", "a       ij", {5, 29}},
        {"Tab keeps insert mode", "abcd<Home><Ins>XY<Tab>Z<Enter>", "XY      Zabcd", {5, 30}},
        {"Right turns insert mode off", "abcd<Home><Ins>X<Right>Y<Enter>", "XaYcd", {5, 24}},
        {"Left turns insert mode off", "abcd<Ins><Left>Z<Enter>", "abcZ", {5, 25}},
        {"Left at 0 still turns insert mode off", "ab<Home><Ins><Left>X<Enter>", "Xb", {5, 22}},
        {"Ctrl-Enter only turns insert mode off", "ab<Home><Ins><^J>X<Enter>", "Xb", {5, 22}},
    });
}

TEST(LineEditor, WordMovesKnowAsciiLettersAndDigitsOnly) {
    // Code 130 is a letter of code page 437 and separates words like the comma.
    const std::string line = "ab, cd\x82" "ef g";
    check_edits({
        {"word right skips the word and what follows", line + "<Home><CRight>X<Enter>", "ab, Xd\x82" "ef g", {5, 26}},
        {"a CP437 letter ends a word", line + "<Home><CRight><CRight>X<Enter>", "ab, cd\x82Xf g", {5, 29}},
        {"word right to the last word", line + "<Home><CRight><CRight><CRight>X<Enter>", "ab, cd\x82" "ef X", {5, 32}},
        {"Ctrl-F stops at the end", line + "<Home><^F><^F><^F><^F>X<Enter>", "ab, cd\x82" "ef gX", {5, 33}},
        {"word left to the start of the word", line + "<CLeft>X<Enter>", "ab, cd\x82" "ef X", {5, 32}},
        {"word left over a CP437 letter", line + "<CLeft><CLeft>X<Enter>", "ab, cd\x82Xf g", {5, 29}},
        {"Ctrl-B over punctuation", line + "<^B><^B><^B>X<Enter>", "ab, Xd\x82" "ef g", {5, 26}},
        {"word left stops at 0", line + "<CLeft><CLeft><CLeft><CLeft><CLeft>X<Enter>", "Xb, cd\x82" "ef g", {5, 22}},
        {"digits are word characters", "x1y2.z3<Home><CRight>Q<Enter>", "x1y2.Q3", {5, 27}},
    });
}

TEST(LineEditor, KeysWithoutMeaningRingOrDoNothing) {
    check_edits({
        {"Up, Down and PgUp ring; F1 to F12 are silent",
         "a<Up><Down><PgUp>b<F1><F2><F3><F4><F5><F6><F7><F8><F9><F10><F11><F12>c<Enter>", "abc", {5, 24}, 3},
        {"the other bell keys", "<PgDn><CHome><@132><@118><@114><@15><@3><^G><^L><#30><#31><Enter>", "", {5, 21}, 11},
        {"Alt keys and modified function keys ring",
         "<@16><@25><@30><@38><@44><@50><@120><@131><@84><@113><@135><@140><Enter>", "", {5, 21}, 12},
        {"unknown extended keys are dropped", "a<@1><@150><@255>b<Enter>", "ab", {5, 23}},
        {"Ctrl-T shows the key line; the text is unaffected", "ab<^T>c<Enter>", "abc", {5, 24}, 0,
         {{25, 1, key_line()}, {5, 21, "abc "}}},
        {"Ctrl-T twice: the key line is gone again", "ab<^T><^T>c<Enter>", "abc", {5, 24}, 0,
         {{25, 1, repeated(80, ' ')}, {5, 21, "abc "}}},
    });
}

TEST(LineEditor, WrappingAndTheRightEdge) {
    check_edits({
        {"60 characters from column 21 leave the cursor on column 1 below", repeated(60) + "<Enter>", repeated(60),
         {6, 1}, 0, {{5, 21, repeated(60)}, {6, 1, " "}}},
        {"the 61st character starts the next row", repeated(61) + "<Enter>", repeated(61), {6, 2}, 0,
         {{6, 1, "x "}}},
        {"Enter on an earlier row of a wrapped text", repeated(70) + "<Home><Enter>", repeated(70), {5, 21}, 0,
         {{6, 1, repeated(10) + " "}}},
        {"Left across the start of a row", "abcdefghijkl<Left><Left><Left>X<Enter>", "abcdefghiXkl", {6, 1}, 0,
         {{5, 71, "abcdefghiX"}, {6, 1, "kl"}}, {5, 71}},
        {"End stops on column 1 below a full row", "abcdefghij<Home><End>Y<Enter>", "abcdefghijY", {6, 2}, 0,
         {{6, 1, "Y "}}, {5, 71}},
        {"word right passes the right edge", "abcdefghij klm<Home><CRight>X<Enter>", "abcdefghij Xlm", {6, 3}, 0,
         {{5, 71, "abcdefghij"}, {6, 1, " Xlm"}}, {5, 71}},
        {"the right edge on row 24 scrolls the text window", "0123456789<Enter>", "0123456789", {24, 1}, 0,
         {{23, 71, "0123456789"}, {24, 1, " "}}, {24, 71}},
        {"the text goes on below the scrolled row", "0123456789abc<Home><Enter>", "0123456789abc", {23, 71}, 0,
         {{23, 71, "0123456789"}, {24, 1, "abc "}}, {24, 71}},
        // The text ends in column 80 of row 24 only at Enter; the cursor keeps to
        // the character where Enter was pressed.
        {"Enter keeps to the text when its right edge scrolls", "012345678<Home><Ins>X<Enter>", "X012345678",
         {23, 72}, 0, {{23, 71, "X012345678"}, {24, 1, " "}}, {24, 71}},
        {"a cursor past the edge starts the text on the row below", "ab<Enter>", "ab", {6, 3}, 0, {{6, 1, "ab"}},
         {5, 81}},
    });
}

// The cursor position of text index n for a text started at row 5, column 21.
CursorPosition cell_of(int n) { return {5 + (20 + n) / 80, (20 + n) % 80 + 1}; }

TEST(LineEditor, TheLineHoldsAt255Characters) {
    check_edits({
        {"the 255th character is accepted, the 256th rings", repeated(255) + "|b|<Enter>", repeated(255), cell_of(255), 1},
        {"250 characters, then 10 typed ahead are refused whole with one bell",
         repeated(250) + "|" + repeated(10, 'y') + "<Enter>", repeated(250), cell_of(250), 1},
        {"256 typed ahead lose their whole last batch of 16", repeated(256) + "<Enter>|", repeated(240), cell_of(240), 1},
        {"Right at 255 characters rings", repeated(255) + "|<Right>|<Enter>", repeated(255), cell_of(255), 1},
        {"overwriting inside a full line is accepted", repeated(255) + "|<Home>|ab|<Enter>", "ab" + repeated(253),
         cell_of(2), 0},
        {"inserting into a full line rings", repeated(255) + "|<Home><Ins>a|<Enter>", repeated(255), cell_of(0), 1},
        {"a Tab that does not fit rings", repeated(250) + "|<Tab>|<Enter>", repeated(250), cell_of(250), 1},
    });
}

TEST(LineEditor, InsertModeAfterEachKeyShowsInTheCursorShape) {
    struct Case {
        const char* key;
        bool insert_after;
    };
    const Case cases[] = {
        {"x", true},         {"<BS>", true},      {"<Del>", true},    {"<Tab>", true},     {"<^T>", true},
        {"<F1>", true},      {"<Up>", true},      {"<^G>", true},     {"<^J>", false},     {"<Left>", false},
        {"<Right>", false},  {"<CLeft>", false},  {"<CRight>", false}, {"<Home>", false},  {"<End>", false},
        {"<CEnd>", false},   {"<Esc>", false},    {"<^U>", false},    {"<Ins>", false},    {"<^R>", false},
        {"<^B>", false},     {"<^F>", false},     {"<^K>", false},    {"<^N>", false},     {"<^E>", false},
        {"<#28>", false},    {"<#29>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Rig rig;
        rig.type_slowly(std::string("abcd<Left><Left><Ins>") + c.key + "<Enter>");
        rig.input.read_line("", false);
        const auto& waits = rig.terminal.waits;
        ASSERT_EQ(waits.size(), 9u);
        EXPECT_EQ(waits[0].shape, CursorShape::underline);
        EXPECT_EQ(waits[7].shape, CursorShape::half_block);  // before the key
        EXPECT_EQ(waits[8].shape, c.insert_after ? CursorShape::half_block : CursorShape::underline);
        EXPECT_FALSE(rig.console.cursor_visible());
    }
}

TEST(LineEditor, KeysTypedAheadFillSuccessiveReads) {
    Rig rig;
    rig.console.set_cursor({5, 21});
    rig.type("Ann<Enter>Lee<Enter>");
    EXPECT_EQ(rig.input.read_line("", true), "Ann");
    EXPECT_EQ(rig.input.read_line("", true), "Lee");
    EXPECT_EQ(rig.terminal.waits.size(), 1u);  // both lines came from one wait
    EXPECT_EQ(rig.glyphs(5, 21, 24), "Ann ");
    EXPECT_EQ(rig.glyphs(6, 1, 4), "Lee ");
    EXPECT_EQ(rig.console.get_cursor(), (CursorPosition{7, 1}));
}

TEST(LineEditor, LineEndGoesBelowTheRowWhereEnterWasPressed) {
    struct Case {
        const char* name;
        std::string keys;
        CursorPosition after;
    };
    const Case cases[] = {
        {"empty line", "<Enter>", {6, 1}},
        {"one row", "abc<Enter>", {6, 1}},
        {"60 characters from column 21", repeated(60) + "<Enter>", {7, 1}},
        {"Enter on the first of two rows", repeated(70) + "<Home><Enter>", {6, 1}},
        {"Enter on the second of two rows", repeated(70) + "<Enter>", {7, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.console.set_cursor({5, 21});
        rig.type(c.keys);
        rig.input.read_line("", true);
        EXPECT_EQ(rig.console.get_cursor(), c.after);
    }
}

TEST(LineEditor, ErasingOverADrawnFrameLeavesBlanksInTheInputColours) {
    for (const char* keys : {"abcdefghij<Esc><Enter>", "abc<BS><BS><BS><Enter>", "abcdefghij<Home><^E><Enter>"}) {
        SCOPED_TRACE(keys);
        Rig rig;
        rig.console.set_color(15, 1);
        rig.console.locate(5, 21);
        rig.console.write_text(std::string(20, '\xcd'));
        rig.console.set_color(14, 4);
        rig.console.set_cursor({5, 21});
        rig.type(keys);
        EXPECT_EQ(rig.input.read_line("", false), "");
        const int typed = static_cast<int>(std::string_view(keys).find('<'));
        EXPECT_EQ(rig.glyphs(5, 21, 20 + typed), repeated(typed, ' '));
        EXPECT_TRUE(rig.all_in(on(14, 4), 5, 21, 20 + typed));
        EXPECT_EQ(rig.glyphs(5, 21 + typed, 40), std::string(20 - typed, '\xcd'));
        EXPECT_TRUE(rig.all_in(on(15, 1), 5, 21 + typed, 40));
        EXPECT_EQ(rig.console.attribute(), on(14, 4));
    }
}

TEST(LineEditor, AFullRowFromColumn21MovesOnToABlankInTheInputColours) {
    Rig rig;
    rig.console.set_color(7, 1);
    rig.console.locate(6, 1);
    rig.console.write_text(std::string(80, '\xb1'));
    rig.console.set_color(15, 1);
    rig.console.set_cursor({5, 21});
    rig.type_slowly(repeated(60) + "|<Enter>");
    EXPECT_EQ(rig.input.read_line("", true), repeated(60));
    EXPECT_EQ(rig.terminal.waits.back().cursor, (CursorPosition{6, 1}));
    EXPECT_EQ(rig.console.cell(6, 1), (console::ScreenCell{' ', on(15, 1)}));
    EXPECT_EQ(rig.console.cell(6, 2), (console::ScreenCell{0xb1, on(7, 1)}));
    EXPECT_EQ(rig.console.get_cursor(), (CursorPosition{7, 1}));
}

// The colour changes while the editor waits, so the cells written after it
// show which part of the line the update rewrote.
TEST(LineEditor, AnUpdateRewritesOnlyFromTheFirstChangedIndex) {
    struct Case {
        const char* name;
        const char* before;
        const char* after;
        const char* text;
        int first_rewritten;
        int last_rewritten;
    };
    const Case cases[] = {
        {"Del", "abcdefgh<Left><Left><Left><Left><Left>", "<Del><Enter>", "abcefgh", 24, 28},
        {"Backspace", "abcdefgh<Left><Left><Left>", "<BS><Enter>", "abcdfgh", 25, 28},
        {"inserting", "abcdefgh<Left><Left><Left><Left><Left><Ins>", "XY<Enter>", "abcXYdefgh", 24, 30},
        {"typing at the end", "abc", "de<Enter>", "abcde", 24, 25},
        {"Ctrl-E", "abcdefgh<Left><Left><Left>", "<^E><Enter>", "abcde", 26, 28},
        {"a Tab", "ab", "<Tab><Enter>", "ab      ", 23, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.console.set_cursor({5, 21});
        rig.type(c.before);
        rig.meanwhile([&rig] { rig.console.set_color(12, 0); });
        rig.type(c.after);
        EXPECT_EQ(rig.input.read_line("", false), c.text);
        EXPECT_TRUE(rig.all_in(7, 5, 1, c.first_rewritten - 1));
        EXPECT_TRUE(rig.all_in(on(12, 0), 5, c.first_rewritten, c.last_rewritten));
        EXPECT_TRUE(rig.all_in(7, 5, c.last_rewritten + 1, 80));
    }
}

TEST(LineEditor, BreakWritesTheReportRightAfterTheText) {
    struct Case {
        const char* name;
        const char* keys;
        CursorPosition start;
        Row row;
    };
    const Case cases[] = {
        {"Ctrl-C in the middle of the line", "hello world<Home><Right><^C>", {5, 21}, {5, 21, "hello world*Break*"}},
        {"Ctrl-Break", "hello<Left><Left><Brk>", {5, 21}, {5, 21, "hello*Break*"}},
        {"characters typed ahead are entered first", "abc<^C>", {5, 21}, {5, 21, "abc*Break*"}},
        {"keys after the break are discarded", "ab<^C>cd<Enter>", {5, 21}, {5, 21, "ab*Break*"}},
        {"a text ending in column 80", "abcdefghij<Home><^C>", {5, 71}, {6, 1, "*Break*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.console.set_cursor(c.start);
        rig.type(c.keys);
        EXPECT_THROW(rig.input.read_line("", true), runtime::ProgramExit);
        EXPECT_EQ(rig.glyphs(c.row.row, c.row.column, c.row.column + static_cast<int>(c.row.glyphs.size()) - 1),
                  c.row.glyphs);
        EXPECT_EQ(rig.rt.current_error(), runtime::break_code);
        EXPECT_EQ(rig.terminal.unscripted_waits, 1);  // the exit pause
    }
}

}  // namespace

// A key typed alone is echoed in the state the next wait stands in, with no
// passing state before it that nothing would draw; keys typed ahead pass
// through their states as before. In insert mode the echo rewrites the rest
// of the line, still as one state.
TEST(LineEditor, AKeyTypedAlonePresentsOnlyTheStateOfTheNextWait) {
    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "inserting" : "overwriting");
        Rig rig;
        rig.console.set_cursor({5, 21});
        rig.type_slowly(insert ? "ab<Left><Ins>" : "ab<Left>");
        // What the terminal is given from the moment "x" is typed until the next key.
        std::vector<std::pair<std::string, console::Moment>> presented;
        rig.terminal.bursts.push_back({{{'x', 45}}, [&] {
                                           rig.terminal.watch = [&](const console::Frame& frame, console::Moment moment) {
                                               std::string glyphs;
                                               for (int column = 21; column <= 23; ++column) {
                                                   glyphs += static_cast<char>(frame.at(5, column).glyph);
                                               }
                                               presented.emplace_back(glyphs, moment);
                                           };
                                       }});
        rig.terminal.bursts.push_back({{console::enter_key}, [&rig] { rig.terminal.watch = nullptr; }});
        EXPECT_EQ(rig.input.read_line("", false), insert ? "axb" : "ax");
        const std::vector<std::pair<std::string, console::Moment>> expected{
            {insert ? "axb" : "ax ", console::Moment::standing}};
        EXPECT_EQ(presented, expected);
    }
}
