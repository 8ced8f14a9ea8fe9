#include "runtime/device_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace runtime {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::optional<int> number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

bool valid_printer_options(std::string_view options) {
    const std::string_view option = trimmed(options);
    return option.empty() ||
           (option.size() == 3 && upper(option[0]) == 'B' && upper(option[1]) == 'I' && upper(option[2]) == 'N');
}

std::optional<SerialSettings> serial_options(std::string_view options) {
    static constexpr std::array speeds{75, 110, 150, 300, 600, 1200, 1800, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    std::vector<std::string_view> fields;
    for (std::size_t comma; (comma = options.find(',')) != std::string_view::npos; options.remove_prefix(comma + 1)) {
        fields.push_back(trimmed(options.substr(0, comma)));
    }
    fields.push_back(trimmed(options));
    if (fields.size() > 4) return std::nullopt;
    fields.resize(4);

    SerialSettings settings;
    if (!fields[0].empty()) {
        const std::optional<int> speed = number(fields[0]);
        if (!speed || std::find(speeds.begin(), speeds.end(), *speed) == speeds.end()) return std::nullopt;
        settings.speed = *speed;
    }
    if (!fields[1].empty()) {
        if (fields[1].size() != 1) return std::nullopt;
        settings.parity = upper(fields[1][0]);
        if (std::string_view("NEOSM").find(settings.parity) == std::string_view::npos) return std::nullopt;
    }
    if (!fields[2].empty()) {
        const std::optional<int> bits = number(fields[2]);
        if (!bits || *bits < 5 || *bits > 8) return std::nullopt;
        settings.data_bits = *bits;
    }
    if (!fields[3].empty()) {
        const std::optional<int> bits = number(fields[3]);
        if (!bits || (*bits != 1 && *bits != 2)) return std::nullopt;
        settings.stop_bits = *bits;
    }
    return settings;
}

}  // namespace runtime
