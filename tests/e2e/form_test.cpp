#include <gtest/gtest.h>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

const std::string light = "░";  // the background glyph
const std::string medium = "▒";  // the shadow glyph

std::string frame_edge(std::string_view left, int width, std::string_view right) {
    return std::string(left) + times("═", width) + std::string(right);
}

struct Colours {
    int row, column;
    char32_t glyph;
    int fg, bg;  // PC colours
};

// One cell of every region of the form, each in its colours.
const Colours form_cells[] = {
    {1, 1, U' ', 11, 4},    {1, 2, U'Q', 11, 4},    {1, 56, U'B', 11, 4},    {1, 80, U' ', 11, 4},
    {2, 1, U'░', 9, 7},     {2, 80, U'░', 9, 7},    {21, 79, U'░', 9, 7},    {3, 78, U'░', 9, 7},
    {10, 46, U'░', 9, 7},   {10, 47, U'░', 9, 7},   {11, 78, U'░', 9, 7},    {21, 4, U'░', 9, 7},
    {4, 45, U'▒', 9, 7},    {21, 45, U'▒', 9, 7},   {21, 5, U'▒', 9, 7},     {10, 48, U'▒', 9, 7},
    {4, 78, U'▒', 9, 7},    {20, 78, U'▒', 9, 7},   {21, 78, U'▒', 9, 7},
    {3, 4, U'╔', 15, 1},    {3, 44, U'╗', 15, 1},   {12, 4, U'║', 15, 1},    {20, 4, U'╚', 15, 1},
    {20, 44, U'╝', 15, 1},  {4, 5, U' ', 15, 1},    {4, 6, U'F', 15, 1},     {19, 43, U' ', 15, 1},
    {3, 47, U'╔', 15, 7},   {9, 77, U'╝', 15, 7},   {4, 48, U' ', 15, 7},    {4, 57, U'Q', 15, 7},
    {8, 76, U' ', 15, 7},
    {11, 47, U'╔', 15, 6},  {20, 77, U'╝', 15, 6},  {12, 49, U'.', 15, 6},   {19, 76, U' ', 15, 6},
    {22, 1, U' ', 11, 4},   {22, 2, U'C', 11, 4},   {22, 80, U' ', 11, 4},
};

TEST(Form, DrawnInTheTerminalsGlyphsAndColours) {
    TemporaryFolder dir;
    Session s;
    ASSERT_TRUE(reach_form(s, "FORM.APP")) << s.screen().text();
    const VtScreen& v = s.screen();

    EXPECT_EQ(v.row_text(1), " Quorvane Application" + std::string(34, ' ') + "By: Dana Wexler");
    EXPECT_EQ(v.row_text(2), times(light, 80));
    EXPECT_EQ(v.row_text(3), times(light, 3) + frame_edge("╔", 39, "╗") + times(light, 2) + frame_edge("╔", 29, "╗") +
                                 times(light, 3));
    EXPECT_EQ(v.row_text(4), times(light, 3) + "║ FIRST NAME   :" + std::string(24, ' ') + "║" + medium + light +
                                 "║ " + "        Quorvane!         " + "  ║" + medium + times(light, 2));
    EXPECT_EQ(v.row_text(9), times(light, 3) + "║ DAILY CALLS  :" + std::string(24, ' ') + "║" + medium + light +
                                 frame_edge("╚", 29, "╝") + medium + times(light, 2));
    EXPECT_EQ(v.row_text(10), times(light, 3) + "║ BBS SOFTWARE :" + std::string(24, ' ') + "║" + medium +
                                  times(light, 2) + times(medium, 31) + times(light, 2));
    EXPECT_EQ(v.row_text(11), times(light, 3) + "║ LOGON NAME   :" + std::string(24, ' ') + "║" + medium + light +
                                  frame_edge("╔", 29, "╗") + times(light, 3));
    EXPECT_EQ(v.row_text(18), times(light, 3) + "║ Age          :" + std::string(24, ' ') + "║" + medium + light +
                                  "║ " + "      Become a HUB!      " + std::string(3, ' ') + "║" + medium +
                                  times(light, 2));
    EXPECT_EQ(v.row_text(20), times(light, 3) + frame_edge("╚", 39, "╝") + medium + light + frame_edge("╚", 29, "╝") +
                                  medium + times(light, 2));
    EXPECT_EQ(v.row_text(21), times(light, 4) + times(medium, 41) + times(light, 2) + times(medium, 31) +
                                  times(light, 2));
    EXPECT_EQ(v.row_text(22), " CTRL-BREAK EXIT");
    // The dial-up lines: the digits are settings, the shape is fixed.
    const auto shape = [](std::string text) {
        for (char& ch : text) {
            if (ch >= '0' && ch <= '9') ch = 'd';
        }
        return text;
    };
    EXPECT_EQ(shape(v.span(14, 47, 77)), "║   (ddd)  ddd-dddd dd.d      ║");
    EXPECT_EQ(shape(v.span(15, 47, 77)), "║   (ddd)  ddd-dddd dddd      ║");
    EXPECT_EQ(v.span(14, 67, 70), "14.4");
    EXPECT_EQ(v.span(15, 67, 70), "2400");

    for (const Colours& c : form_cells) {
        const Cell cell = v.cell(c.row, c.column);
        EXPECT_EQ(cell.ch, c.glyph) << c.row << "," << c.column;
        // A blank's foreground is not seen, so the host may leave it as it likes.
        if (c.glyph != U' ') {
            EXPECT_EQ(cell.fg, pc(c.fg)) << c.row << "," << c.column;
        }
        EXPECT_EQ(cell.bg, pc(c.bg)) << c.row << "," << c.column;
    }
    for (int row = 23; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const Cell cell = v.cell(row, column);
            EXPECT_EQ(cell.ch, U' ') << row << "," << column;
            EXPECT_EQ(cell.bg, pc(0)) << row << "," << column;
        }
    }
    EXPECT_EQ(v.scrolled_lines(), 0);
}

TEST(Form, AnswerToTheRightEdgeThenBreakInTheNextField) {
    TemporaryFolder dir;
    Session s;
    ASSERT_TRUE(reach_form(s, "FORM.APP"));
    const VtScreen& v = s.screen();
    // Sixty characters fill columns 21 to 80: the cursor waits on a blank at
    // the start of the next row, written over the background in the input colours.
    const std::string full_row = times("Dana", 15);
    s.send(full_row);
    ASSERT_TRUE(cursor_at(s, 5, 1)) << v.text();
    EXPECT_EQ(v.cell(5, 1).ch, U' ');
    EXPECT_EQ(v.cell(5, 1).bg, pc(1));
    EXPECT_EQ(v.scrolled_lines(), 0);
    s.key("Enter");
    ASSERT_TRUE(cursor_at(s, 5, answer_column));
    EXPECT_EQ(v.span(4, 21, 80), full_row);
    EXPECT_EQ(v.cell(4, 80).fg, pc(15));
    EXPECT_EQ(v.span(5, 1, 19), " ░░║ LAST NAME    :");
    s.send("Wexler");
    s.key("Home");
    ASSERT_TRUE(cursor_at(s, 5, answer_column));
    s.key("Ctrl-c");
    ASSERT_TRUE(s.wait_for_text("Hit any key to return to system")) << v.text();
    EXPECT_EQ(v.span(5, 21, 33), "Wexler*Break*");
    // The report's characters take the colours of the cells they land on:
    // past the typed text, the frame's interior in white on blue.
    EXPECT_EQ(v.cell(5, 27).fg, pc(15));
    EXPECT_EQ(v.cell(5, 27).bg, pc(1));
    EXPECT_EQ(v.span(6, 1, 45), "Hit any key to return to system" + std::string(12, ' ') + "║" + medium);
    EXPECT_EQ(v.cell(6, 1).bg, pc(7));
    EXPECT_EQ(v.cell(6, 5).bg, pc(1));
    ASSERT_TRUE(past_exit_pause(s));
    ASSERT_TRUE(s.running());
    s.key("Enter");
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited(1)) << end->describe();
    EXPECT_TRUE(terminal_as_found(s));
    EXPECT_TRUE(dir.entries().empty());
}

constexpr int password = 8;  // "LOGON PW     :", row 12

// The first character of an answer echoes as itself alone: each field change
// leaves the terminal's pen in the colour the answer is typed in.
class FirstCharacter : public ::testing::TestWithParam<const char*> {};

TEST_P(FirstCharacter, OfEachAnswerEchoesInOneByte) {
    TemporaryFolder dir;
    Options options;
    options.term = GetParam();
    Session s(options);
    ASSERT_TRUE(reach_form(s, "FORM.APP"));
    for (int i = 0; i < 3; ++i) {
        const int row = first_field_row + i;
        const std::size_t before = s.output().size();
        s.send("D");
        ASSERT_TRUE(cursor_at(s, row, answer_column + 1));
        EXPECT_EQ(s.output().substr(before), "D") << "field " << i + 1;
        s.key("Enter");
        ASSERT_TRUE(cursor_at(s, row + 1, answer_column));
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, FirstCharacter, ::testing::Values("xterm-256color", "xterm", "linux"),
                         [](const auto& info) { return type_as_test_name(info.param); });

TEST(Form, SixteenAnswersAreShownInWhiteAndThePasswordAsStars) {
    TemporaryFolder dir;
    Session s;
    ASSERT_TRUE(reach_form(s, "FORM.APP"));
    const VtScreen& v = s.screen();
    const auto answer_shown = [&](int row, std::string_view text, int fg) {
        for (int i = 0; i < static_cast<int>(text.size()); ++i) {
            const Cell cell = v.cell(row, answer_column + i);
            if (cell.ch != static_cast<unsigned char>(text[i]) || cell.bg != pc(1)) return false;
            // A blank's foreground is not seen, so the host may leave it as it likes.
            if (cell.ch != U' ' && cell.fg != pc(fg)) return false;
        }
        return true;
    };
    const std::string stars(answers[password].size(), '*');

    for (int i = 0; i < 16; ++i) {
        const int row = first_field_row + i;
        const std::string_view answer = answers[i];
        const std::string_view shown = i == password ? std::string_view(stars) : answer;
        s.send(answer);
        // While typed: grey on blue, the cursor after it.
        ASSERT_TRUE(s.wait_until([&] { return answer_shown(row, shown, 7); })) << i << "\n" << v.text();
        ASSERT_TRUE(cursor_at(s, row, answer_column + static_cast<int>(answer.size())));
        if (i == 15) break;
        s.key("Enter");
        ASSERT_TRUE(cursor_at(s, row + 1, answer_column)) << i << "\n" << v.text();
        EXPECT_TRUE(answer_shown(row, shown, 15)) << i << "\n" << v.text();
    }

    // The password never reached the screen.
    EXPECT_EQ(v.text().find(answers[password]), std::string::npos);
    // An answer past the frame covers the border, the shadow and the advert on its row.
    EXPECT_EQ(v.span(15, 1, 19), times(light, 3) + "║ ADDRESS      :");
    EXPECT_EQ(v.cell(15, 44).ch, U'v');
    EXPECT_EQ(v.cell(15, 47).ch, U'd');
    EXPECT_EQ(v.cell(15, 54).ch, U'5');
    EXPECT_EQ(v.cell(15, 54).bg, pc(1));
    EXPECT_EQ(v.cell(15, 78).ch, U'▒');
    EXPECT_EQ(v.cell(15, 77).ch, U'║');
    // The password's label is untouched.
    EXPECT_EQ(v.span(12, 4, 20), "║ LOGON PW     : ");

    s.key("Enter");
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited(0)) << end->describe();
}

}  // namespace
}  // namespace e2e
