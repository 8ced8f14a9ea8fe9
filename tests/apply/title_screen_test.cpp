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

// Delivers its keys only after a number of empty polls, and notes every state
// of the spinner's left glyph that the console asks it to show.
class SlowKeyboard : public testing_support::FakeTerminal {
public:
    int empty_polls = 0;
    std::vector<std::pair<char, int>> shown;  // glyph, attribute

    void present(const TextConsole& c, bool hold) override {
        FakeTerminal::present(c, hold);
        shown.emplace_back(static_cast<char>(c.cell(4, 1).glyph), c.cell(4, 1).attribute);
    }
    void collect_keys(std::deque<KeyEvent>& queue, bool wait) override {
        if (empty_polls > 0) {
            --empty_polls;
            return;
        }
        FakeTerminal::collect_keys(queue, wait);
    }
};

TEST(TitleScreen, KeyPendingAtStartEndsAfterOneCycleOnFrameFour) {
    SlowKeyboard terminal;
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
    SlowKeyboard terminal;
    // Two polls find nothing; the third takes Ctrl-Break (never reported) and a key outside the
    // table (dropped, which ends that poll empty); the fourth finds Up, an extended key.
    terminal.empty_polls = 2;
    terminal.type({{0, 0}, {0, 200}, {0, 72}});
    TextConsole c(terminal);
    apply::title_screen(c);
    // Every frame change shows the frame before it: |, /, -, \ in their colours, in order.
    const std::vector<std::pair<char, int>> cycle{{'|', 0x0E}, {'/', 0x08}, {'-', 0x01}, {'\\', 0x08}};
    EXPECT_EQ(terminal.shown.size(), 4u * 4 - 1) << "four cycles of four frames";
    for (std::size_t i = 0; i < terminal.shown.size(); ++i) {
        EXPECT_EQ(terminal.shown[i], cycle[i % 4]) << "state " << i;
    }
    EXPECT_EQ(glyphs(c, 4, 1, 12), "\\ QUORVANE \\");
    EXPECT_EQ(c.get_cursor(), (console::CursorPosition{5, 1}));
}

}  // namespace
