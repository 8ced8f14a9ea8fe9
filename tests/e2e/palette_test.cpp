// The 256-colour palette asked for where TERM says 8 or 16 colours: a
// terminal that answers the title's OSC 4 query gets the PC's colours as the
// palette's fixed entries, as xterm-256color does; one that does not answer
// keeps its own sixteen, and waits for nothing.

#include <gtest/gtest.h>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

const std::string palette_question = "\033]4;196;?\033\\";
const std::string palette_reply = "\033]4;196;rgb:ffff/0000/0000\033\\";
// The advert panel's "Q" of "Quorvane!": white on the PC's light grey.
constexpr int advert_row = 4;
constexpr int advert_column = 57;

struct PaletteCase {
    const char* what;
    const char* term;
    std::vector<std::string> environment;
    bool answers;
    bool asked;
    Color panel;  // the panel's background as the emulator shows it
    std::vector<std::string> arguments = {};
};

void PrintTo(const PaletteCase& c, std::ostream* out) { *out << c.what; }

class Palette : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(Palette, IsAskedForWhereTheTypeSaysFewColoursAndTakenWhenAnswered) {
    const PaletteCase& c = GetParam();
    TemporaryFolder dir;
    Options options;
    options.term = c.term;
    options.environment = c.environment;
    options.arguments = c.arguments;
    if (c.answers) options.answers = {{palette_question, palette_reply}};
    Session s(options);
    ASSERT_TRUE(s.wait_for_text("Quorvane Application"));
    // The title turns whether or not an answer comes.
    const std::string first = s.screen().row_text(4);
    ASSERT_TRUE(s.wait_until([&] { return s.screen().row_text(4) != first; })) << first;
    s.send("x");
    ASSERT_TRUE(s.wait_for_text(file_prompt));
    // Nothing of the reply is typed.
    s.send("x.app");
    ASSERT_TRUE(s.wait_until([&] { return s.screen().row_text(2) == "[x.app       ]"; })) << s.screen().row_text(2);
    s.send("\r");
    ASSERT_TRUE(s.wait_for_text(last_advert_text)) << s.screen().text();
    EXPECT_EQ(s.output().find(palette_question) != std::string::npos, c.asked);
    EXPECT_EQ(s.output().find(palette_question), s.output().rfind(palette_question)) << "asked more than once";
    EXPECT_EQ(s.screen().cell(advert_row, advert_column).ch, U'Q');
    EXPECT_EQ(s.screen().cell(advert_row, advert_column).bg, c.panel);
    // Nothing of the question or its reply shows.
    EXPECT_EQ(s.screen().text().find("196"), std::string::npos) << s.screen().text();
}

const Color eight_colour_grey = indexed(7);
const Color palette_grey = indexed(248);

INSTANTIATE_TEST_SUITE_P(
    Types, Palette,
    ::testing::Values(PaletteCase{"XtermAnswers", "xterm", {}, true, true, palette_grey},
                      PaletteCase{"XtermSilent", "xterm", {}, false, true, eight_colour_grey},
                      PaletteCase{"ScreenAnswers", "screen", {}, true, true, palette_grey},
                      PaletteCase{"RxvtUnicodeAnswers", "rxvt-unicode", {}, true, true, palette_grey},
                      PaletteCase{"Xterm256NotAsked", "xterm-256color", {}, true, false, palette_grey},
                      PaletteCase{"LinuxNotAsked", "linux", {}, true, false, eight_colour_grey},
                      PaletteCase{"AnsiBbsNotAsked", "ansi", {}, true, false, eight_colour_grey},
                      PaletteCase{"DoorModeNotAsked", "xterm", {}, true, false, eight_colour_grey, {"--socket", "0"}},
                      PaletteCase{"NoColorNotAsked", "xterm", {"NO_COLOR=1"}, true, false, Color{.is_default = true}},
                      PaletteCase{"TruecolorNotAsked", "xterm", {"COLORTERM=truecolor"}, true, false,
                                  rgb(0xAAAAAA)}),
    [](const auto& info) { return std::string(info.param.what); });

// A reply after the title is dropped: the colours stay, nothing is typed.
TEST(PaletteReply, AfterTheTitleIsDropped) {
    TemporaryFolder dir;
    Options options;
    options.term = "xterm";
    options.answers = {{palette_question, ""}};
    Session s(options);
    ASSERT_TRUE(reach_prompt(s));
    s.send(palette_reply + "ab");
    ASSERT_TRUE(s.wait_until([&] { return s.screen().row_text(2).starts_with("[ab "); })) << s.screen().row_text(2);
    s.send("\r");
    ASSERT_TRUE(s.wait_for_text(last_advert_text));
    EXPECT_EQ(s.screen().cell(advert_row, advert_column).bg, eight_colour_grey);
}

}  // namespace
}  // namespace e2e
