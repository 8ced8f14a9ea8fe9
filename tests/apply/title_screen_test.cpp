#include "apply/title_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_terminal.h"
#include "support/screen_rows.h"

namespace {

using console::KeyEvent;
using console::TextConsole;
using testing_support::glyphs;

using Terminal = testing_support::FakeTerminal;

TEST(TitleScreen, KeyPendingAtStartEndsAfterOneCycleOnFrameFour) {
    Terminal terminal;
    terminal.type({{'x', 0}});
    TextConsole c(terminal);
    apply::title_screen(c);

    EXPECT_EQ(glyphs(c, 1, 1, 20), std::string(20, '\xC4'));
    EXPECT_EQ(glyphs(c, 2, 1, 20), "Quorvane Application");
    EXPECT_EQ(glyphs(c, 3, 1, 20), std::string(20, '\xC4'));
    EXPECT_EQ(glyphs(c, 4, 1, 12), "\\ QUORVANE \\");
    EXPECT_EQ(glyphs(c, 1, 21, 80), std::string(60, ' '));
    for (int column = 1; column <= 20; ++column) {
        EXPECT_EQ(c.cell(1, column).attribute, 0x09);
        EXPECT_EQ(c.cell(2, column).attribute, 0x0E);
        EXPECT_EQ(c.cell(3, column).attribute, 0x09);
    }
    EXPECT_EQ(c.cell(4, 1).attribute, 0x08);
    EXPECT_EQ(c.cell(4, 12).attribute, 0x08);
    for (int column = 2; column <= 11; ++column) EXPECT_EQ(c.cell(4, column).attribute, 0x04);
    EXPECT_EQ(c.attribute(), 0x08);
    EXPECT_EQ(c.get_cursor(), (console::CursorPosition{5, 1}));
    EXPECT_EQ(c.read_key(false), std::nullopt) << "the key that ended the stage is taken";
    EXPECT_FALSE(c.cursor_visible());
}

TEST(TitleScreen, SpinsThroughTheFramesInOrderUntilAReportedKey) {
    Terminal terminal;
    // Two polls find nothing; the third takes Ctrl-Break (never reported) and a key outside the
    // table (dropped, which ends that poll empty); the fourth finds Up, an extended key.
    terminal.idle_looks = 2;
    terminal.type({{0, 0}, {0, 200}, {0, 72}});
    // The states of the spinner's left glyph the terminal is given.
    std::vector<std::pair<char, int>> shown;
    terminal.watch = [&](const console::Frame& frame, console::Moment) {
        const std::pair<char, int> glyph{static_cast<char>(frame.at(4, 1).glyph), frame.at(4, 1).attribute};
        if (glyph.first != ' ' && (shown.empty() || shown.back() != glyph)) shown.push_back(glyph);
    };
    TextConsole c(terminal);
    apply::title_screen(c);
    // Every frame is presented: |, /, -, \ in their colours, in order.
    const std::vector<std::pair<char, int>> cycle{{'|', 0x0E}, {'/', 0x08}, {'-', 0x01}, {'\\', 0x08}};
    EXPECT_EQ(shown.size(), 4u * 4) << "four cycles of four frames";
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], cycle[i % 4]) << "state " << i;
    EXPECT_EQ(glyphs(c, 4, 1, 12), "\\ QUORVANE \\");
    EXPECT_EQ(c.get_cursor(), (console::CursorPosition{5, 1}));
}

}  // namespace
