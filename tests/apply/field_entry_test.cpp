#include <gtest/gtest.h>

#include <string>

#include "apply/field_entry.h"
#include "apply/form_screen.h"
#include "stage_rig.h"

namespace {

using apply::ApplicationAnswers;
using apply_test::on;
using apply_test::StageRig;

constexpr console::TextAttribute typing = on(7, 1);
constexpr console::TextAttribute finished = on(15, 1);

ApplicationAnswers sample_answers() {
    return {"Dana", "Wexler", "Cedar Run", "24 hours", "many", "about 40", "home-grown", "dwex",
            "hunter2", "555-0100", "555-0101", "1 Elm St", "Bluejay, ZZ", "ABCDE", "old", "maybe"};
}

// The form drawn, then every answer typed ahead and ended with Enter in one burst.
ApplicationAnswers typed_ahead(StageRig& rig, const ApplicationAnswers& typed) {
    apply::form_screen(rig.services);
    for (const std::string& answer : typed) rig.type_lines({answer});
    return apply::field_entry(rig.services);
}

std::string characters(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('A' + i % 26);
    return text;
}

TEST(FieldEntry, AnswersTypedAheadFillTheSixteenFieldsInWhite) {
    StageRig rig;
    const ApplicationAnswers typed = sample_answers();
    const ApplicationAnswers answers = typed_ahead(rig, typed);

    EXPECT_EQ(answers, typed);
    // The answers stand on rows 4 to 19; the logon password's, on row 12, as stars.
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const int row = 4 + static_cast<int>(i);
        const int last = 20 + static_cast<int>(answers[i].size());
        const std::string shown = row == 12 ? std::string(answers[i].size(), '*') : answers[i];
        EXPECT_EQ(rig.glyphs(row, 21, last), shown) << "row " << row;
        EXPECT_TRUE(rig.all_in(finished, row, 21, last)) << "row " << row;
        // The form's interior after the answer is as drawn.
        EXPECT_EQ(rig.glyphs(row, last + 1, 43), std::string(static_cast<std::size_t>(43 - last), ' ')) << row;
        EXPECT_TRUE(rig.all_in(finished, row, last + 1, 43)) << "row " << row;
    }
    EXPECT_EQ(rig.console.attribute(), finished);
    EXPECT_EQ(rig.console.get_cursor(), (console::CursorPosition{20, 1}));
}

TEST(FieldEntry, AnswersAreKeptExactlyAsTyped) {
    StageRig rig;
    ApplicationAnswers typed = sample_answers();
    typed[0] = "";
    typed[1] = "Wexler, \"Jr.\"";
    typed[2] = "  Cedar Run  ";
    const ApplicationAnswers answers = typed_ahead(rig, typed);

    EXPECT_EQ(answers, typed);
    EXPECT_EQ(rig.glyphs(4, 4, 44), "\xBA FIRST NAME   :" + std::string(24, ' ') + "\xBA") << "label alone";
    EXPECT_EQ(rig.glyphs(5, 21, 33), "Wexler, \"Jr.\"");
    EXPECT_EQ(rig.glyphs(6, 21, 33), "  Cedar Run  ");
    EXPECT_TRUE(rig.all_in(finished, 6, 21, 33));
}

// An answer typed from column 21 up to column 80 and then Enter.
TEST(FieldEntry, SixtyCharactersFillTheirRowToColumn80) {
    StageRig rig;
    ApplicationAnswers typed = sample_answers();
    typed[0] = characters(60);
    typed[1] = "Doe";
    const ApplicationAnswers answers = typed_ahead(rig, typed);

    EXPECT_EQ(answers[0], typed[0]);
    EXPECT_EQ(rig.glyphs(4, 21, 80), typed[0]);
    EXPECT_TRUE(rig.all_in(finished, 4, 21, 80));
    // The editor's blank past the right edge stays in the typing colours.
    EXPECT_EQ(rig.console.cell(5, 1), (console::ScreenCell{' ', typing}));
    EXPECT_EQ(rig.glyphs(5, 2, 3), "\xB0\xB0");
    // The next field is still read at its own row, column 21.
    EXPECT_EQ(rig.glyphs(5, 6, 24), "LAST NAME    : Doe ");
    EXPECT_EQ(answers[1], "Doe");
}

TEST(FieldEntry, SixtyOneCharactersLeaveTheGreyTypingAndAWhiteCopyBelow) {
    StageRig rig;
    ApplicationAnswers typed = sample_answers();
    typed[0] = characters(61);
    typed[1] = "Doe";
    const ApplicationAnswers answers = typed_ahead(rig, typed);

    EXPECT_EQ(answers[0], typed[0]);
    EXPECT_EQ(rig.glyphs(4, 21, 80), typed[0].substr(0, 60));
    EXPECT_TRUE(rig.all_in(typing, 4, 21, 80));
    // The white copy starts in column 1 of the next row; the next field's
    // answer is typed over it from column 21.
    EXPECT_EQ(rig.glyphs(5, 1, 61), typed[0].substr(0, 20) + "Doe" + typed[0].substr(23));
    EXPECT_TRUE(rig.all_in(finished, 5, 1, 61));
    EXPECT_EQ(rig.console.cell(5, 62).attribute, on(15, 7)) << "the advert panel beyond the copy";
}

TEST(FieldEntry, TheLogonPasswordIsNeverShownInTheClear) {
    StageRig rig;
    ApplicationAnswers typed = sample_answers();
    typed[8] = "secreX\bt";  // corrected with Backspace while typing
    apply::form_screen(rig.services);
    // Every state of row 12 the display is given, each key typed on its own.
    std::vector<std::string> shown;
    rig.terminal.watch = [&](const console::Frame& frame, console::Moment) {
        std::string field;
        for (int column = 21; column <= 28; ++column) field += static_cast<char>(frame.at(12, column).glyph);
        shown.push_back(field);
    };
    for (const std::string& answer : typed) rig.type_lines({answer});
    rig.terminal.one_key_per_wait();
    const ApplicationAnswers answers = apply::field_entry(rig.services);

    EXPECT_EQ(answers[8], "secret");
    ASSERT_FALSE(shown.empty());
    for (const std::string& field : shown) EXPECT_EQ(field.find_first_not_of("* "), std::string::npos) << field;
    EXPECT_EQ(rig.glyphs(12, 21, 27), "****** ");
    EXPECT_TRUE(rig.all_in(finished, 12, 21, 26));
}

TEST(FieldEntry, ALongPasswordIsMaskedOnBothRows) {
    StageRig rig;
    ApplicationAnswers typed = sample_answers();
    typed[8] = characters(61);
    const ApplicationAnswers answers = typed_ahead(rig, typed);

    EXPECT_EQ(answers[8], typed[8]);
    EXPECT_EQ(rig.glyphs(12, 21, 80), std::string(60, '*'));
    EXPECT_TRUE(rig.all_in(typing, 12, 21, 80));
    // Row 13's own answer is typed over the copy from column 21.
    EXPECT_EQ(rig.glyphs(13, 1, 20), std::string(20, '*'));
    EXPECT_EQ(rig.glyphs(13, 21 + 8, 61), std::string(61 - 28, '*'));
}

}  // namespace
