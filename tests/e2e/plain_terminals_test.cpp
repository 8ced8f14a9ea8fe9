#include <gtest/gtest.h>


#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

// Terminals of other kinds: vt100's strings carry padding marks, dumb has no
// cursor moves beyond CR and LF, others lack colours or erase. The text must
// still land where it belongs.
class PlainTerminal : public ::testing::TestWithParam<const char*> {};

Options on(const char* term) {
    Options options;
    options.term = term;
    return options;
}

TEST_P(PlainTerminal, PromptAndPartingMessageLandInPlace) {
    Session s(on(GetParam()));
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    s.key("Enter");
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited(1)) << end->describe();
    const VtScreen& v = s.screen();
    EXPECT_EQ(v.row_text(1), "What Should I call the application file (*.APP)") << v.text();
    EXPECT_EQ(v.row_text(2), "[            ]") << v.text();
    EXPECT_EQ(v.row_text(3), "So you dont want to fill it out?  Your loss.") << v.text();
    EXPECT_EQ(s.output().find("$<"), std::string::npos) << "a padding mark reached the terminal";
}

TEST_P(PlainTerminal, FormLandsInPlace) {
    Session s(on(GetParam()));
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    s.send("x.app\r");
    ASSERT_TRUE(s.wait_until([&] { return s.screen().cursor_visible() && s.screen().cursor_row() == 4; }))
        << s.screen().text();
    const VtScreen& v = s.screen();
    EXPECT_EQ(v.row_text(1), " Quorvane Application                                  By: Dana Wexler") << v.text();
    EXPECT_EQ(v.row_text(3), "░░░╔═══════════════════════════════════════╗░░╔═════════════════════════════╗░░░")
        << v.text();
    EXPECT_EQ(v.row_text(21), "░░░░▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒░░▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒░░")
        << v.text();
    EXPECT_EQ(v.row_text(22), " CTRL-BREAK EXIT") << v.text();
    EXPECT_EQ(v.cursor_column(), 21);
    s.key("Ctrl-c");
    ASSERT_TRUE(s.wait_for_text("Hit any key to return to system")) << v.text();
    // Keys typed during the pause are discarded; the key comes after it.
    ASSERT_TRUE(past_exit_pause(s));
    s.key("x");
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited(1)) << end->describe();
}

INSTANTIATE_TEST_SUITE_P(Terminals, PlainTerminal, ::testing::Values("vt100", "dumb", "screen", "tmux-256color", "rxvt-unicode-256color", "xterm-mono", "vt220", "cygwin", "sun"),
                         [](const auto& info) { return type_as_test_name(info.param); });

}  // namespace
}  // namespace e2e
