#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace e2e {
namespace {

// Terminals with few capabilities: vt100's strings carry padding marks, dumb
// has no cursor moves beyond CR and LF. The text must still land where it belongs.
class PlainTerminal : public ::testing::TestWithParam<const char*> {};

TEST_P(PlainTerminal, PromptAndPartingMessageLandInPlace) {
    Options options;
    options.term = GetParam();
    Session s(options);
    ASSERT_TRUE(s.wait_for_text("Quorvane Application")) << s.screen().text();
    s.key("x");
    ASSERT_TRUE(s.wait_for_text("(*.APP)")) << s.screen().text();
    s.key("Enter");
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited(0)) << end->describe();
    const VtScreen& v = s.screen();
    EXPECT_EQ(v.row_text(1), "What Should I call the application file (*.APP)") << v.text();
    EXPECT_EQ(v.row_text(2), "[            ]") << v.text();
    EXPECT_EQ(v.row_text(3), "So you dont want to fill it out?  Your loss.") << v.text();
    EXPECT_EQ(s.output().find("$<"), std::string::npos) << "a padding mark reached the terminal";
}

INSTANTIATE_TEST_SUITE_P(Terminals, PlainTerminal, ::testing::Values("vt100", "dumb"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace e2e
