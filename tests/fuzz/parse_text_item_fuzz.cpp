// Any typed line: the item and whether the line is well formed agree with a
// plain character-by-character parse, and an item read back in the form it
// would be typed again gives itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/line_input.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Blanks skipped; a quoted item runs to the next quotation mark or the end,
// and only blanks may follow it; otherwise the item runs to a comma (which
// makes the line malformed) or the end, its trailing blanks removed.
console::ParsedItem plain_parse(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    console::ParsedItem parsed;
    if (i < line.size() && line[i] == '"') {
        for (++i; i < line.size() && line[i] != '"'; ++i) parsed.item += line[i];
        if (i == line.size()) return parsed;
        for (++i; i < line.size(); ++i) {
            if (line[i] != ' ') parsed.well_formed = false;
        }
        return parsed;
    }
    for (; i < line.size(); ++i) {
        if (line[i] == ',') {
            parsed.well_formed = false;
            break;
        }
        parsed.item += line[i];
    }
    while (!parsed.item.empty() && parsed.item.back() == ' ') parsed.item.pop_back();
    return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const console::ParsedItem parsed = console::parse_text_item(line);
    const console::ParsedItem expected = plain_parse(line);
    check(parsed.item == expected.item && parsed.well_formed == expected.well_formed);
    check(line.find(parsed.item) != std::string_view::npos);

    const console::ParsedItem quoted = console::parse_text_item("\"" + parsed.item + "\"");
    check(parsed.item.find('"') != std::string::npos || (quoted.item == parsed.item && quoted.well_formed));
    const bool bare = parsed.item.find(',') == std::string::npos && !parsed.item.starts_with('"') &&
                      !parsed.item.starts_with(' ') && !parsed.item.ends_with(' ');
    if (bare) {
        const console::ParsedItem again = console::parse_text_item(parsed.item);
        check(again.item == parsed.item && again.well_formed);
    }
    return 0;
}
