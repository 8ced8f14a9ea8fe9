#include <gtest/gtest.h>

#include <string>

#include "apply/file_name_prompt.h"
#include "stage_rig.h"

namespace {

using apply_test::on;
using apply_test::StageRig;

constexpr std::string_view parting = "So you dont want to fill it out?  Your loss.";

struct EmptyAnswer {
    const char* typed;  // up to and including the final Enter
    int message_row;
};

class FileNamePromptEmpty : public testing::TestWithParam<EmptyAnswer> {};

TEST_P(FileNamePromptEmpty, EndsTheRunWithThePartingMessage) {
    StageRig rig;
    rig.terminal.type_text(GetParam().typed);
    bool returned = false;
    EXPECT_EQ(rig.rt.run([&] {
        apply::file_name_prompt(rig.services);
        returned = true;
    }), runtime::Outcome::given_up);

    EXPECT_FALSE(returned);
    const int row = GetParam().message_row;
    EXPECT_EQ(rig.glyphs(row, 1, 45), std::string(parting) + " ");
    EXPECT_TRUE(rig.all_in(on(15, 0), row, 1, 44));
    EXPECT_EQ(rig.glyphs(1, 1, 48), "What Should I call the application file (*.APP) ");
    EXPECT_TRUE(rig.all_in(on(7, 0), 1, 1, 80));
    EXPECT_EQ(rig.console.cell(2, 1), (console::ScreenCell{'[', on(14, 0)}));
    EXPECT_EQ(rig.console.cell(2, 14), (console::ScreenCell{']', on(14, 0)}));
    EXPECT_EQ(rig.rt.current_error(), 0);
    EXPECT_EQ(rig.terminal.unscripted_waits, 0) << "no exit pause";
    EXPECT_TRUE(rig.terminal.released);
}

INSTANTIATE_TEST_SUITE_P(Answers, FileNamePromptEmpty,
                         testing::Values(EmptyAnswer{"\r", 3}, EmptyAnswer{"     \r", 3},
                                         // "Redo from start" on row 4, the new edit on row 5.
                                         EmptyAnswer{"a,b\r\r", 6}));

TEST(FileNamePrompt, HandsTheNameOnAsReadWithoutAnExtension) {
    StageRig rig;
    rig.type_lines({"board"});
    EXPECT_EQ(apply::file_name_prompt(rig.services), "board");
    EXPECT_EQ(rig.glyphs(2, 1, 14), "[board       ]");
    EXPECT_TRUE(rig.all_in(on(14, 0), 2, 7, 14));
    EXPECT_TRUE(rig.all_in(on(15, 0), 2, 2, 6));
    EXPECT_EQ(rig.console.attribute(), on(15, 0));
}

TEST(FileNamePrompt, ALongNameRunsOverTheBracket) {
    StageRig rig;
    rig.type_lines({"my-application.app"});
    EXPECT_EQ(apply::file_name_prompt(rig.services), "my-application.app");
    EXPECT_EQ(rig.glyphs(2, 1, 20), "[my-application.app ");
}

}  // namespace
