/*
 * Checks how a terminal's raw answer is sorted into device attributes, a palette colour or
 * nothing. One table pairs byte sequences with short texts, and a single test parses each
 * sequence, flattens the result to text and compares the two. Malformed or unrequested sequences
 * must come out as none.
 */
#include "host/input/terminal_reply.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using host::DeviceAttributes;
using host::PaletteColour;
using host::TerminalReply;

std::string show(const std::optional<TerminalReply>& reply) {
    if (!reply) return "none";
    if (const auto* da = std::get_if<DeviceAttributes>(&*reply)) return da->cterm ? "DA cterm" : "DA";
    // Throws on any other alternative, so a reply type added to the variant needs its own branch
    // above.
    const auto& c = std::get<PaletteColour>(*reply);
    return "colour " + std::to_string(c.index) + " " + std::to_string(c.red) + "/" + std::to_string(c.green) + "/" +
           std::to_string(c.blue);
}

struct Case {
    std::string_view sequence;  // from its Esc, without a string's terminator
    std::string_view reply;     // as show() gives it
};

// Colour parts of one to four hex digits are scaled to 16 bits and rounded down: 800 gives 2048 *
// 65535 / 4095 = 32775, and 80 gives 128 * 65535 / 255 = 32896.
const Case cases[] = {
    {"\033[?64;1;2;6;9;15;18;21;22c", "DA"},
    {"\033[?6c", "DA"},
    {"\033[=67;84;101;114;109;32;49;46;51;49;56c", "DA cterm"},
    {"\033[=67;84;101;114;109c", "DA cterm"},
    {"\033[?67;84;101;114;109c", "DA"},  // CTerm answers with =
    {"\033[=67;84;101;114;108c", "DA"},
    {"\033[=67;84;101;114c", "DA"},
    {"\033[>41;390;0c", "none"},  // secondary attributes: not asked for
    {"\033[c", "none"},
    {"\033[?c", "none"},
    {"\033[?1;;2c", "none"},
    {"\033[?1;2x", "none"},
    {"\033]4;7;rgb:a8a8/a8a8/a8a8", "colour 7 43176/43176/43176"},
    {"\033]4;248;rgb:ff/00/80", "colour 248 65535/0/32896"},
    {"\033]4;1;rgb:f/0/8", "colour 1 65535/0/34952"},
    {"\033]4;1;rgb:fff/000/800", "colour 1 65535/0/32775"},
    {"\033]4;1;rgb:FFFF/0000/8000", "colour 1 65535/0/32768"},
    {"\033]4;1;rgb:ff/00", "none"},
    {"\033]4;1;rgb:ff/00/80/00", "none"},
    {"\033]4;1;rgb:fffff/0/0", "none"},
    {"\033]4;1;rgb:gg/00/00", "none"},
    {"\033]4;1;rgb:/00/00", "none"},
    {"\033]4;;rgb:ff/00/80", "none"},
    {"\033]4;1;2;rgb:ff/00/80", "none"},
    {"\033]4;1;#ff0080", "none"},
    {"\033]11;rgb:0000/0000/0000", "none"},
    {"\033]4", "none"},
    {"\033P1$r0m", "none"},
};

TEST(TerminalReply, IsReadFromItsSequence) {
    for (const Case& c : cases) {
        // Esc is left out of the trace; an empty sequence would make substr throw.
        SCOPED_TRACE(std::string(c.sequence.substr(1)));
        EXPECT_EQ(show(host::parse_reply(c.sequence)), c.reply);
    }
}

}  // namespace
