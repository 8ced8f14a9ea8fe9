#include <gtest/gtest.h>

#include "host/output/pc_palette.h"
#include "host/output/renderer.h"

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
        {ColorDepth::palette256, std::nullopt, 0x1E, "0;38;5;227;48;5;19"},   // yellow on blue
        {ColorDepth::palette256, std::nullopt, 0x7F, "0;38;5;231;48;5;248"},  // white on light grey
        {ColorDepth::palette256, std::nullopt, 0x88, "0;38;5;240;48;5;16;5"}, // blinking dark grey
        {ColorDepth::palette256, 0x1E, 0x16, "38;5;130"},                    // brown, not dark yellow
        {ColorDepth::palette256, 0x16, 0x46, "48;5;124"},
        {ColorDepth::palette256, 0x16, 0x96, "5"},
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

// Entries 16 to 255 of the 256-colour palette (a 6 x 6 x 6 cube of levels 0,
// 95, 135, 175, 215, 255, then greys 8 to 238) that come nearest the PC's.
TEST(FixedPalette, HoldsTheEntriesNearestThePcColours) {
    const std::array<std::uint8_t, 16> nearest{16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    EXPECT_EQ(fixed_palette, nearest);
    EXPECT_EQ(fixed_palette_colour(130), 0xAF5F00u);
    EXPECT_EQ(fixed_palette_colour(248), 0xA8A8A8u);
    EXPECT_EQ(fixed_palette_colour(231), 0xFFFFFFu);
}

}  // namespace
}  // namespace host
