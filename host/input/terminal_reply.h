#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace host {

// The questions the program may ask the terminal, each answered by a reply
// the key decoder picks out of the input.
enum class Question : std::uint8_t {
    device_attributes,  // ESC [ c
    palette_colour,     // ESC ] 4 ; index ; ? ST
};

// The primary device attributes, ESC [ ? ... c or ESC [ = ... c.
struct DeviceAttributes {
    bool cterm = false;  // answered as CTerm: ESC [ = 67;84;101;114;109 ... c
};

// One palette entry, ESC ] 4 ; index ; rgb:R/G/B ST (or BEL), each channel
// scaled to 16 bits whatever number of hex digits it came with.
struct PaletteColour {
    int index = 0;
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
};

using TerminalReply = std::variant<DeviceAttributes, PaletteColour>;

// The question a reply answers.
Question answered(const TerminalReply& reply);

// The reply a whole control sequence or string is, from its Esc to its end
// (the final byte, or the string's body without its terminator); none when it
// is not one of these.
std::optional<TerminalReply> parse_reply(std::string_view sequence);

}  // namespace host
