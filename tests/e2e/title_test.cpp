#include <gtest/gtest.h>

#include <set>

#include "e2e/harness.h"

namespace e2e {
namespace {

// libvterm's palette indexes for SGR 30-37 and 90-97, and the entries of the
// 256-colour palette's cube and grey ramp that the tests' terminal
// (xterm-256color) gets for the PC's colours.
constexpr int black = 0, yellow_dim = 3, blue = 4, light_blue = 12, yellow = 11;
constexpr int black_256 = 16, blue_256 = 19, red_256 = 124, dark_grey_256 = 240, light_blue_256 = 63, yellow_256 = 227;

constexpr std::string_view prompt = "What Should I call the application file";

bool title_shown(Session& s) { return s.wait_for_text("Quorvane Application"); }

// Past the title screen and the prompt with an empty name: the run ends.
std::optional<Ending> end_run(Session& s) {
    s.key("x");
    if (!s.wait_for_text(prompt)) return std::nullopt;
    s.key("Enter");
    return s.wait_exit();
}

struct Frame {
    char32_t glyph;
    int fg;
    auto operator<=>(const Frame&) const = default;
};

TEST(TitleScreen, BannerInItsGlyphsAndColours) {
    Session s;
    ASSERT_TRUE(title_shown(s)) << s.screen().text();
    VtScreen& v = s.screen();
    EXPECT_EQ(v.row_text(1), "────────────────────");
    EXPECT_EQ(v.row_text(2), "Quorvane Application");
    EXPECT_EQ(v.row_text(3), "────────────────────");
    for (int column = 1; column <= 20; ++column) {
        for (int row : {1, 3}) {
            EXPECT_EQ(v.cell(row, column).fg, indexed(light_blue_256)) << row << "," << column;
            EXPECT_EQ(v.cell(row, column).bg, indexed(black_256)) << row << "," << column;
        }
        EXPECT_EQ(v.cell(2, column).fg, indexed(yellow_256)) << column;
    }
    // The rest of the screen is blank on black: the PC's screen, not the terminal's default.
    EXPECT_EQ(v.cell(25, 80).ch, U' ');
    EXPECT_EQ(v.cell(25, 80).bg, indexed(black_256));
    EXPECT_EQ(v.cell(10, 40).bg, indexed(black_256));
    EXPECT_FALSE(v.cursor_visible());
}

TEST(TitleScreen, SpinnerTurnsThroughItsFourFramesAroundTheName) {
    Session s;
    ASSERT_TRUE(s.wait_for_text("QUORVANE"));
    const std::set<Frame> all{
        {U'|', yellow_256}, {U'/', dark_grey_256}, {U'-', blue_256}, {U'\\', dark_grey_256}};
    std::set<Frame> seen;
    bool sides_match = true;
    s.wait_until(
        [&] {
            const Cell left = s.screen().cell(4, 1);
            const Cell right = s.screen().cell(4, 12);
            sides_match = sides_match && left.ch == right.ch && left.fg == right.fg;
            seen.insert({left.ch, left.fg.index});
            return seen == all;
        },
        10s);
    EXPECT_EQ(seen, all);
    EXPECT_TRUE(sides_match);
    EXPECT_EQ(s.screen().row_text(4).substr(1, 10), " QUORVANE ");
    for (int column = 3; column <= 10; ++column) EXPECT_EQ(s.screen().cell(4, column).fg, indexed(red_256));
}

TEST(TitleScreen, KeyEndsTheStageOnFrameFour) {
    Session s;
    ASSERT_TRUE(title_shown(s));
    s.key("x");
    ASSERT_TRUE(s.wait_for_text(prompt)) << s.screen().text();
    // The key went to the title screen, not into the file-name field.
    EXPECT_EQ(s.screen().row_text(2), "[            ]");
    EXPECT_TRUE(s.running());
}

TEST(Run, AnEmptyNameEndsWithStatusOneTheLastScreenLeftAndTheTerminalAsFound) {
    Session s;
    ASSERT_TRUE(title_shown(s));
    s.key("x");
    ASSERT_TRUE(s.wait_for_text(prompt));
    s.key("Enter");
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->exited(1)) << end->describe();
    VtScreen& v = s.screen();
    EXPECT_EQ(v.row_text(1), "What Should I call the application file (*.APP)");
    EXPECT_EQ(v.row_text(3), "So you dont want to fill it out?  Your loss.");
    // The cursor stands on the console's cursor cell, shown.
    EXPECT_EQ(v.cursor_row(), 4);
    EXPECT_EQ(v.cursor_column(), 1);
    EXPECT_TRUE(v.cursor_visible());
    EXPECT_FALSE(v.alternate_screen_entered());
    EXPECT_EQ(v.scrolled_lines(), 0);
    EXPECT_TRUE(same_modes(s.modes(), s.modes_before()))
        << describe_modes(s.modes()) << " vs " << describe_modes(s.modes_before());
    // Autowrap and the keypad are given back, attributes reset, last of all.
    const std::string& out = s.output();
    EXPECT_NE(out.find("\033[?7h", out.rfind("\033[?7l")), std::string::npos);
    EXPECT_NE(out.find("\033[?1l\033>", out.rfind("\033[?1h\033=")), std::string::npos);
}

TEST(TitleScreen, CtrlCIsAnOrdinaryKeyAndCtrlBreakIsIgnored) {
    Session s;
    ASSERT_TRUE(title_shown(s));
    // Ctrl-Break's stand-in: the stage goes on. The keyboard is polled after
    // every fourth frame, so five turns of the spinner pass a poll.
    s.signal(SIGINT);
    char32_t shown = s.screen().cell(4, 1).ch;
    int turns = 0;
    EXPECT_TRUE(s.wait_until([&] {
        if (s.screen().cell(4, 1).ch != shown) {
            shown = s.screen().cell(4, 1).ch;
            ++turns;
        }
        return turns == 5;
    })) << s.screen().text();
    EXPECT_TRUE(s.running());
    s.key("Ctrl-c");
    EXPECT_TRUE(s.wait_for_text(prompt));
}

TEST(TitleScreen, LoneEscapeEndsIt) {
    Session s;
    ASSERT_TRUE(title_shown(s));
    s.key("Esc");
    EXPECT_TRUE(s.wait_for_text(prompt));
}

struct ColourCase {
    const char* term;
    std::vector<std::string> environment;
    Color banner_fg;  // PC 9, light blue
    bool banner_bold;
    Color name_fg;  // PC 14, yellow
    Color black_bg;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.term << (c.environment.empty() ? "" : " with 24-bit colour");
}

class TitleColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TitleColours, MapThePcPaletteOntoTheTerminal) {
    const ColourCase& c = GetParam();
    Options options;
    options.term = c.term;
    options.environment = c.environment;
    Session s(options);
    ASSERT_TRUE(title_shown(s)) << s.screen().text();
    const Cell line = s.screen().cell(1, 5);
    EXPECT_EQ(line.ch, U'─');
    EXPECT_EQ(line.fg, c.banner_fg) << describe(line.fg);
    EXPECT_EQ(line.bold, c.banner_bold);
    EXPECT_EQ(line.bg, c.black_bg) << describe(line.bg);
    EXPECT_EQ(s.screen().cell(2, 1).fg, c.name_fg) << describe(s.screen().cell(2, 1).fg);
    EXPECT_EQ(s.screen().cell(2, 1).bold, c.banner_bold);
    // Red text is dark in every depth.
    EXPECT_FALSE(s.screen().cell(4, 3).bold);
    ASSERT_TRUE(end_run(s));
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TitleColours,
    ::testing::Values(// 256 colours: the fixed entries nearest to the PC's, which themes leave alone.
                      ColourCase{"xterm-256color", {}, indexed(light_blue_256), false, indexed(yellow_256),
                                 indexed(black_256)},
                      ColourCase{"tmux-256color", {}, indexed(light_blue_256), false, indexed(yellow_256),
                                 indexed(black_256)},
                      // Sixteen colours (rxvt-unicode's 88 too): the terminal's standard sixteen.
                      ColourCase{"rxvt-unicode", {}, indexed(light_blue), false, indexed(yellow), indexed(black)},
                      // Eight colours: bright foregrounds by bold.
                      ColourCase{"linux", {}, indexed(blue), true, indexed(yellow_dim), indexed(black)},
                      ColourCase{"xterm", {}, indexed(blue), true, indexed(yellow_dim), indexed(black)},
                      // 24-bit colour: the exact CGA palette.
                      ColourCase{"xterm-256color", {"COLORTERM=truecolor"}, rgb(0x5555FF), false, rgb(0xFFFF55),
                                 rgb(0x000000)}),
    [](const auto& info) {
        std::string name = std::string(info.param.term) + (info.param.environment.empty() ? "" : "_truecolor");
        for (char& ch : name) {
            if (ch == '-') ch = '_';
        }
        return name;
    });

}  // namespace
}  // namespace e2e
