#include <gtest/gtest.h>

#include <filesystem>
#include <set>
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
    // A valid name: its ninth character starts the extension.
    rig.type_lines({"my-application"});
    EXPECT_EQ(apply::file_name_prompt(rig.services), "my-application");
    EXPECT_EQ(rig.glyphs(2, 1, 16), "[my-application ");
}

// A name the writer would refuse for what it tells before anything is opened
// is reported at the prompt, before the form: the program's report under the
// typed name, and the keys typed ahead dropped with it.
TEST(FileNamePrompt, ANameTheWriterWouldRefuseIsReportedBeforeTheForm) {
    const struct {
        const char* typed;
        int error;
        bool screen;
    } cases[] = {
        {"my.board.app", 64, true}, {"board.a?p", 64, true},  {"D:board.app", 68, true},
        {"kybd:", 54, true},        {"pipe:", 68, true},      {"lpt1:text", 64, true},
        {"nope\\x.app", 76, true},  {"nope/x.app", 76, true}, {"scrn:", 68, false},
        {"CON", 68, false},         {"con.app", 68, false},   {"LPT1:", 68, true},
        {"com1:", 68, true},        {"prn", 24, true},        {"sub", 75, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        runtime::Redirection redirection;
        redirection.screen = c.screen;
        StageRig rig(redirection);
        std::filesystem::create_directory(rig.folder / "SUB");
        rig.type_lines({c.typed, "Dana", "swordfish"});
        bool returned = false;
        EXPECT_EQ(rig.run_with_trap([&] {
            apply::file_name_prompt(rig.services);
            returned = true;
        }), runtime::Outcome::failed);
        EXPECT_FALSE(returned);
        EXPECT_EQ(rig.glyphs(3, 1, 51), "An error has occured, Abnormal program termination.");
        EXPECT_TRUE(rig.all_in(on(14, 0), 3, 1, 51));
        EXPECT_EQ(rig.glyphs(4, 1, 42), "Please give this number to the author: " + std::to_string(c.error) + " ");
        EXPECT_EQ(rig.rt.outcome_code(), c.error);
        EXPECT_TRUE(rig.terminal.typed.empty()) << "keys typed ahead are dropped";
        EXPECT_EQ(rig.folder.entries(), std::set<std::string>{"SUB"});
    }
}

// What only opening can tell is left to the writer's open.
TEST(FileNamePrompt, NamesOnlyOpeningCanRefuseGoOnToTheForm) {
    for (const char* typed : {"board.app", "LPT1:", "com1:", "prn", "nul", "SCRN:", "con"}) {
        SCOPED_TRACE(typed);
        StageRig rig;
        rig.file_system.ports_present = true;
        rig.type_lines({typed});
        EXPECT_EQ(apply::file_name_prompt(rig.services), typed);
        EXPECT_TRUE(rig.folder.entries().empty());
    }
    runtime::Redirection no_screen;
    no_screen.screen = false;
    StageRig rig(no_screen);
    rig.type_lines({"cons:"});
    EXPECT_EQ(apply::file_name_prompt(rig.services), "cons:");
}

}  // namespace
