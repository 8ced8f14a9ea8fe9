#include <gtest/gtest.h>

#include "host/output/renderer.h"

namespace host {
namespace {

// A terminal that switches to line drawing with SO into G1, as tmux, GNU
// screen, vt100 and the Linux console do.
TerminalCaps shift_out_terminal() {
    TerminalCaps caps;
    caps.charset = Charset::other;
    caps.smacs = '\016';
    caps.rmacs = '\017';
    caps.enacs = "\033(B\033)0";
    return caps;
}

console::Frame boxed(std::string_view top) {
    console::Frame frame;
    for (auto& cell : frame.cells) cell = {' ', 0x07};
    int column = 1;
    for (const char c : top) frame.at(1, column++) = {static_cast<std::uint8_t>(c), 0x07};
    return frame;
}

// Whether the bytes leave the terminal in its plain set.
bool ends_plain(const std::string& bytes) {
    const std::size_t in = bytes.rfind('\016');
    const std::size_t out = bytes.rfind('\017');
    return in == std::string::npos || (out != std::string::npos && out > in);
}

// enacs goes out before the first SO of a screen, once; the terminal is
// handed back in its plain set, by the hand-back and by a crash alike.
TEST(RendererLineDrawing, EnablesTheSetBeforeUseAndLeavesItPlain) {
    Renderer renderer(shift_out_terminal(), 25, 80);
    const std::string first = renderer.render(boxed("\xC9\xCD\xBB ok"));
    const std::size_t enable = first.find("\033(B\033)0");
    ASSERT_NE(enable, std::string::npos) << "enacs never sent";
    EXPECT_LT(enable, first.find('\016'));
    EXPECT_EQ(first.find("\033)0", enable + std::string_view("\033(B\033)0").size()), std::string::npos);

    // The new last cell is line drawing: the frame ends in that set.
    const std::string second = renderer.render(boxed("\xC9\xCD\xBB \xCD"));
    EXPECT_EQ(second.find("\033)0"), std::string::npos) << "enacs sent again on a known screen";
    EXPECT_FALSE(ends_plain(second));
    EXPECT_TRUE(ends_plain(second + renderer.restore_bytes()));
    EXPECT_TRUE(ends_plain(second + renderer.release(boxed("\xC9\xCD\xBB \xCD")) + renderer.restore_bytes()));

    renderer.invalidate();
    EXPECT_NE(renderer.render(boxed("\xC9\xCD\xBB")).find("\033(B\033)0"), std::string::npos)
        << "a cleared screen's terminal may have lost the set";
}

}  // namespace
}  // namespace host
