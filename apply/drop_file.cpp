#include "apply/drop_file.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace apply {
namespace {

using Format = DropFile::Format;
using Emulation = DropFile::Emulation;

constexpr std::int64_t seconds_a_day = 24 * 60 * 60;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
    std::string result;
    for (const char c : text) result += lower(c);
    return result;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The lines, each without its CR LF or LF, up to an end-of-file byte.
std::vector<std::string_view> split_lines(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    }
    return lines;
}

// A whole number, blanks around it; a fraction (CHAIN.TXT's "3600.00") is dropped.
std::optional<std::int64_t> number(std::string_view text) {
    text = trimmed(text);
    if (const std::size_t dot = text.find('.'); dot != std::string_view::npos) {
        const std::string_view fraction = text.substr(dot + 1);
        if (fraction.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
        text = text.substr(0, dot);
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// "COM1" or, with colon, "COM1:".
bool port_line(std::string_view text, bool colon) {
    text = trimmed(text);
    if (colon && text.ends_with(':')) text.remove_suffix(1);
    const std::string port = lowered(text);
    return port.size() > 3 && port.starts_with("com") && port.find_first_not_of("0123456789", 3) == std::string::npos;
}

std::string_view base_name(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool dorinfo_name(std::string_view name) {
    const std::string n = lowered(name);
    return n.starts_with("dorinfo") && n.ends_with(".def");
}

// DORINFO1.DEF's node is in its name, in hex (DORINFOA.DEF is node 10);
// DORINFO.DEF names none.
std::optional<int> dorinfo_node(std::string_view name) {
    const std::string digit = lowered(name.substr(7, name.size() - 11));
    constexpr std::string_view hex = "0123456789abcdef";
    if (digit.size() != 1 || hex.find(digit[0]) == std::string_view::npos) return std::nullopt;
    return static_cast<int>(hex.find(digit[0]));
}

std::optional<Format> format_by_name(std::string_view name) {
    const std::string n = lowered(name);
    if (n == "door32.sys") return Format::door32_sys;
    if (n == "door.sys") return Format::door_sys;
    if (n == "chain.txt") return Format::chain_txt;
    if (dorinfo_name(name)) return Format::dorinfo_def;
    return std::nullopt;
}

std::optional<Format> format_by_content(const std::vector<std::string_view>& lines) {
    if (!lines.empty() && port_line(lines[0], true)) return Format::door_sys;
    if (lines.size() >= 5 && port_line(lines[3], false) && lowered(lines[4]).find("baud") != std::string::npos) {
        return Format::dorinfo_def;
    }
    const bool comm_type = !lines.empty() && (trimmed(lines[0]) == "0" || trimmed(lines[0]) == "1" ||
                                              trimmed(lines[0]) == "2");
    if (comm_type && lines.size() >= 3 && number(lines[1]) && number(lines[2])) return Format::door32_sys;
    return std::nullopt;
}

std::string quoted(std::string_view text) {
    std::string result(1, '"');
    result += printable(text);
    result += '"';
    return result;
}

constexpr Emulation emulations[] = {Emulation::ascii, Emulation::ansi, Emulation::avatar, Emulation::rip};

// Reads the lines of one format; the first line that fails is the error.
class Reader {
public:
    Reader(const std::vector<std::string_view>& lines, Format format) : lines_(lines) { file_.format = format; }

    std::variant<DropFile, DropFileError> read(std::string_view name) {
        switch (file_.format) {
        case Format::door32_sys: door32_sys(); break;
        case Format::door_sys: door_sys(); break;
        case Format::dorinfo_def:
            dorinfo_def();
            file_.node = dorinfo_node(name);
            break;
        case Format::chain_txt: chain_txt(); break;
        }
        if (error_) return *error_;
        return file_;
    }

private:
    void door32_sys() {
        if (!need(11)) return;
        file_.handle = static_cast<int>(whole(2, "the handle", -1, INT32_MAX));
        file_.line_rate = whole(3, "the line rate", 0, INT64_MAX);
        // WWIV writes seconds where the others write minutes.
        const std::string_view board = trimmed(text(4));
        const bool seconds = lowered(board).starts_with("wwiv");
        file_.telnet_decoded = board.starts_with("Synchronet");
        file_.real_name = trimmed(text(6));
        file_.alias = trimmed(text(7));
        time_left(whole(9, seconds ? "the seconds left" : "the minutes left", INT64_MIN, INT64_MAX), seconds ? 1 : 60);
        emulation(whole(10, "the emulation", INT64_MIN, INT64_MAX), 4);
        file_.node = static_cast<int>(whole(11, "the node", 0, INT32_MAX));
    }

    void door_sys() {
        if (!need(21)) return;
        if (!port_line(text(1), true)) fail(1, "the port", quoted(text(1)) + " is not COMn:");
        file_.line_rate = whole(2, "the line rate", 0, INT64_MAX);
        file_.node = static_cast<int>(whole(4, "the node", 0, INT32_MAX));
        file_.real_name = trimmed(text(10));
        time_left(whole(18, "the seconds left", INT64_MIN, INT64_MAX), 1);
        const std::string graphics = lowered(trimmed(text(20)));
        if (graphics == "gr") file_.emulation = Emulation::ansi;
        if (graphics == "ng" || graphics == "7e") file_.emulation = Emulation::ascii;
        file_.rows = static_cast<int>(whole(21, "the screen rows", 0, INT32_MAX));
        if (lines_.size() >= 36) file_.alias = trimmed(text(36));
    }

    void dorinfo_def() {
        if (!need(12)) return;
        // "38400 BAUD,N,8,1"
        const std::string_view rate = trimmed(text(5));
        file_.line_rate = whole(5, rate.substr(0, rate.find(' ')), "the line rate", 0, INT64_MAX);
        const std::string_view first = trimmed(text(7));
        const std::string_view last = trimmed(text(8));
        file_.real_name = std::string(first) + (first.empty() || last.empty() ? "" : " ") + std::string(last);
        emulation(whole(10, "the graphics", INT64_MIN, INT64_MAX), 3);
        time_left(whole(12, "the minutes left", INT64_MIN, INT64_MAX), 60);
    }

    void chain_txt() {
        if (!need(20)) return;
        file_.alias = trimmed(text(2));
        file_.real_name = trimmed(text(3));
        file_.rows = static_cast<int>(whole(10, "the screen rows", 0, INT32_MAX));
        file_.emulation = whole(14, "the ANSI flag", 0, 1) == 1 ? Emulation::ansi : Emulation::ascii;
        time_left(whole(16, "the seconds left", INT64_MIN, INT64_MAX), 1);
        // WWIV writes KB for a caller at the keyboard.
        if (lowered(trimmed(text(20))) != "kb") file_.line_rate = whole(20, "the line rate", 0, INT64_MAX);
    }

    bool need(int count) {
        const int have = static_cast<int>(lines_.size());
        if (have < count) error_ = DropFileError{have + 1, "missing: the file ends after " + std::to_string(have) + " lines"};
        return !error_;
    }

    std::string_view text(int line) const { return lines_[static_cast<std::size_t>(line - 1)]; }

    std::int64_t whole(int line, const char* field, std::int64_t least, std::int64_t most) {
        return whole(line, text(line), field, least, most);
    }

    std::int64_t whole(int line, std::string_view digits, const char* field, std::int64_t least, std::int64_t most) {
        const std::optional<std::int64_t> value = number(digits);
        if (value && *value >= least && *value <= most) return *value;
        fail(line, field, quoted(text(line)) + (value ? " is out of range" : " is not a number"));
        return least;
    }

    void time_left(std::int64_t count, std::int64_t unit) {
        if (count > 0 && count <= seconds_a_day / unit) file_.time_left_seconds = static_cast<int>(count * unit);
    }

    void emulation(std::int64_t code, std::int64_t known) {
        if (code >= 0 && code < known) file_.emulation = emulations[code];
    }

    void fail(int line, const char* field, const std::string& what) {
        if (!error_) error_ = DropFileError{line, std::string(field) + ": " + what};
    }

    const std::vector<std::string_view>& lines_;
    DropFile file_;
    std::optional<DropFileError> error_;
};

}  // namespace

std::variant<DropFile, DropFileError> parse_drop_file(std::string_view bytes, std::string_view path) {
    const std::vector<std::string_view> lines = split_lines(bytes);
    const std::string_view name = base_name(path);
    // CHAIN.TXT has no mark of its own, and a short file none: then the name decides.
    std::optional<Format> format = format_by_content(lines);
    if (!format) format = format_by_name(name);
    if (!format) return DropFileError{1, "no drop file: neither DOOR32.SYS, DOOR.SYS, DORINFOn.DEF nor CHAIN.TXT"};
    return Reader(lines, *format).read(name);
}

std::string printable(std::string_view text) {
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '\\') {
            result += c;
            continue;
        }
        const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                              static_cast<char>('0' + (byte & 7)), '\0'};
        result += c == '\\' ? "\\\\" : octal;
    }
    return result;
}

const char* format_name(DropFile::Format format) {
    switch (format) {
    case Format::door32_sys: return "DOOR32.SYS";
    case Format::door_sys: return "DOOR.SYS";
    case Format::dorinfo_def: return "DORINFOn.DEF";
    case Format::chain_txt: return "CHAIN.TXT";
    }
    return "";
}

const char* emulation_name(DropFile::Emulation emulation) {
    switch (emulation) {
    case Emulation::unknown: return "unknown";
    case Emulation::ascii: return "ascii";
    case Emulation::ansi: return "ansi";
    case Emulation::avatar: return "avatar";
    case Emulation::rip: return "rip";
    }
    return "";
}

}  // namespace apply
