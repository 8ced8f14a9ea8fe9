/*
 * Recognises two kinds of terminal reply in a complete sequence and turns them into typed values.
 * The character after the Esc chooses the parser: a bracket that closes leads to the palette
 * colour, one that opens to the device attributes, which must also end in c. Each helper returns
 * nothing on malformed text, and that failure passes straight up, so no half-read reply comes out.
 */
#include "host/input/terminal_reply.h"

#include <algorithm>
#include <array>
#include <vector>

namespace host {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The numbers of a text of digits and semicolons ("1;2"); none when it holds
// anything else or a number is empty.
std::optional<std::vector<int>> numbers(std::string_view text) {
    std::vector<int> values{0};
    bool empty = true;
    for (const char c : text) {
        if (c == ';') {
            if (empty) return std::nullopt;
            values.push_back(0);
            empty = true;
        } else if (is_digit(c)) {
            // Capping at every digit keeps the arithmetic within int however long the number is:
            // the largest step is 99999 * 10 + 9, or 999999.
            values.back() = std::min(values.back() * 10 + (c - '0'), 99999);
            empty = false;
        } else {
            return std::nullopt;
        }
    }
    if (empty) return std::nullopt;
    return values;
}

// "CTerm" spelled as the parameters of its device attributes.
constexpr std::array<int, 5> cterm_name{67, 84, 101, 114, 109};

std::optional<TerminalReply> device_attributes(std::string_view body) {
    const char marker = body.front();
    const auto values = numbers(body.substr(1));
    if (!values) return std::nullopt;
    // Only the first five numbers are compared, so whatever follows them, such as a version, does
    // not matter; a shorter list is ruled out before the comparison reads it.
    const bool cterm =
        marker == '=' && values->size() >= cterm_name.size() &&
        std::equal(cterm_name.begin(), cterm_name.end(), values->begin());
    return DeviceAttributes{cterm};
}

// A channel of 1 to 4 hex digits, scaled to 16 bits.
std::optional<std::uint16_t> channel(std::string_view hex) {
    if (hex.empty() || hex.size() > 4) return std::nullopt;
    unsigned value = 0;
    for (const char c : hex) {
        const int digit = hex_digit(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    const unsigned largest = (1u << (4 * hex.size())) - 1;
    // Scaling by the largest value of that width makes full intensity 65535 at any width: "f" is
    // 15 * 65535 / 15 = 65535, and "80" is 128 * 65535 / 255 = 32896. Even four digits keep the
    // product within 32 unsigned bits.
    return static_cast<std::uint16_t>(value * 0xFFFFu / largest);
}

// "4;index;rgb:R/G/B".
std::optional<TerminalReply> palette_colour(std::string_view body) {
    constexpr std::string_view prefix = "4;";
    constexpr std::string_view rgb = ";rgb:";
    if (!body.starts_with(prefix)) return std::nullopt;
    body.remove_prefix(prefix.size());
    const std::size_t index_end = body.find(';');
    if (index_end == std::string_view::npos) return std::nullopt;
    const auto index = numbers(body.substr(0, index_end));
    if (!index || index->size() != 1) return std::nullopt;
    // The semicolon after the index stays in the body, because the prefix looked for next begins
    // with it.
    body.remove_prefix(index_end);
    if (!body.starts_with(rgb)) return std::nullopt;
    body.remove_prefix(rgb.size());
    std::array<std::uint16_t, 3> channels{};
    for (std::size_t i = 0; i < channels.size(); ++i) {
        // The last channel takes all that is left, so a fourth channel or trailing text fails as a
        // bad hex digit or as too long.
        const std::size_t slash = i + 1 < channels.size() ? body.find('/') : body.size();
        if (slash == std::string_view::npos) return std::nullopt;
        const auto value = channel(body.substr(0, slash));
        if (!value) return std::nullopt;
        channels[i] = *value;
        // After the last channel there is no slash to skip, and removing more than the body holds
        // would be undefined.
        body.remove_prefix(std::min(slash + 1, body.size()));
    }
    return PaletteColour{index->front(), channels[0], channels[1], channels[2]};
}

}  // namespace

Question answered(const TerminalReply& reply) {
    return std::holds_alternative<DeviceAttributes>(reply) ? Question::device_attributes
                                                           : Question::palette_colour;
}

std::optional<TerminalReply> parse_reply(std::string_view sequence) {
    if (sequence.size() < 3 || sequence[0] != '\033') return std::nullopt;
    const char introducer = sequence[1];
    std::string_view body = sequence.substr(2);
    if (introducer == ']') return palette_colour(body);
    if (introducer != '[' || !body.ends_with('c')) return std::nullopt;
    body.remove_suffix(1);
    // device_attributes reads the marker without a check of its own, so an empty body has to be
    // turned away here.
    if (body.empty() || (body.front() != '?' && body.front() != '=')) return std::nullopt;
    return device_attributes(body);
}

}  // namespace host
