#include <gtest/gtest.h>

#include "host/renderer.h"

namespace host {
namespace {

struct SgrCase {
    ColorDepth depth;
    std::optional<console::TextAttribute> from;
    console::TextAttribute to;
    const char* params;
};

// PC colours run blue-green-red, ANSI red-green-blue: bits 0 and 2 swap.
TEST(SgrChange, MapsThePcPaletteOntoEachDepth) {
    const SgrCase cases[] = {
        {ColorDepth::sixteen, std::nullopt, 0x07, "0;37;40"},
        {ColorDepth::sixteen, std::nullopt, 0x01, "0;34;40"},   // blue
        {ColorDepth::sixteen, std::nullopt, 0x04, "0;31;40"},   // red
        {ColorDepth::sixteen, std::nullopt, 0x06, "0;33;40"},   // brown
        {ColorDepth::sixteen, std::nullopt, 0x09, "0;94;40"},   // light blue
        {ColorDepth::sixteen, std::nullopt, 0x0E, "0;93;40"},   // yellow
        {ColorDepth::sixteen, std::nullopt, 0x08, "0;90;40"},   // dark grey
        {ColorDepth::sixteen, std::nullopt, 0x1F, "0;97;44"},   // white on blue
        {ColorDepth::sixteen, std::nullopt, 0x64, "0;31;43"},   // red on brown
        {ColorDepth::sixteen, std::nullopt, 0x8C, "0;91;40;5"}, // blinking light red
        {ColorDepth::sixteen, 0x07, 0x07, ""},
        {ColorDepth::sixteen, 0x07, 0x0E, "93"},
        {ColorDepth::sixteen, 0x0E, 0x1E, "44"},
        {ColorDepth::sixteen, 0x8E, 0x0E, "25"},
        {ColorDepth::eight, std::nullopt, 0x09, "0;1;34;40"},
        {ColorDepth::eight, std::nullopt, 0x01, "0;34;40"},
        {ColorDepth::eight, 0x09, 0x01, "22"},
        {ColorDepth::eight, 0x01, 0x0C, "1;31"},
        {ColorDepth::eight, 0x09, 0x0C, "31"},
        {ColorDepth::truecolor, std::nullopt, 0x1E, "0;38;2;255;255;85;48;2;0;0;170"},
        {ColorDepth::truecolor, 0x1E, 0x16, "38;2;170;85;0"},  // brown, not dark yellow
        {ColorDepth::none, std::nullopt, 0x1F, "0;1"},
        {ColorDepth::none, 0x1F, 0x17, "22"},
    };
    for (const SgrCase& c : cases) {
        EXPECT_EQ(sgr_change(c.depth, c.from, c.to), c.params)
            << "depth " << static_cast<int>(c.depth) << " from " << (c.from ? int(*c.from) : -1) << " to "
            << int(c.to);
    }
}

}  // namespace
}  // namespace host
