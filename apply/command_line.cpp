#include "apply/command_line.h"

#include <charconv>
#include <climits>
#include <cstdint>

namespace apply {
namespace {

constexpr std::string_view usage =
    "Usage: apply [OPTION]...\n"
    "\n"
    "Fills in the Quorvane network's application form on this terminal (80x25,\n"
    "PC colours) and writes the answers as a letter to the network's coordinator\n"
    "into the file that it asks for.\n"
    "\n"
    "Keys: any key leaves the title screen; type the file name and each of the\n"
    "sixteen answers, each ended by Enter. Left, Right, Home, End, Ctrl-Left and\n"
    "Ctrl-Right move; Backspace and Del delete; Ctrl-End erases to the end, Esc\n"
    "the whole line; Insert switches insert mode; Ctrl-C or Ctrl-Break while a\n"
    "line is typed ends the run without a letter (on the title screen Ctrl-C is a\n"
    "key like any other). An empty file name ends it at once.\n"
    "\n"
    "The file name and the answers may instead come on standard input, one a line.\n"
    "\n"
    "  -h, --help             print this help and exit\n"
    "      --version          print the version and exit\n"
    "      --input-charset=cp437\n"
    "                         read standard input as code page 437 bytes, not\n"
    "                         as UTF-8 in a UTF-8 locale\n"
    "\n"
    "Door mode, for a caller of a BBS (either of the first two starts it):\n"
    "      --dropfile=PATH    the board's DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or\n"
    "                         CHAIN.TXT: the caller's link, names and time left\n"
    "      --socket=N         the caller's connection is descriptor N\n"
    "                         (-1, 0, 1 or 2: the terminal on standard input)\n"
    "      --utf8             draw in UTF-8 instead of code page 437\n"
    "      --telnet=on|off    speak telnet on the socket (default: on, except\n"
    "                         where the board has decoded it already)\n"
    "      --idle=DURATION    end the run after DURATION without a key: 300, 90s,\n"
    "                         5m, 1h (default 5m; 0: never)\n"
    "      --door-info        print what door mode takes from the drop file and\n"
    "                         the link, and exit\n"
    "\n"
    "Other arguments (words that do not begin with '-', or all after '--') have\n"
    "no effect: boards add their own to a door's command line.\n"
    "\n"
    "Exit status: 0 a letter written; 1 no letter, at the user's choice; 2 an\n"
    "error report, or a command line, drop file or terminal that cannot be used.\n"
    "\n"
    "The manual: man apply (in the source tree: man -l doc/apply.1).\n"
    "Report bugs to <apply@example.org>.\n";

constexpr std::string_view version =
    "apply " APPLY_VERSION "\n"
    "Copyright (C) " APPLY_COPYRIGHT ".\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

std::optional<std::int64_t> whole_number(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// timeout(1)'s form, in whole seconds: a number and an optional unit.
std::optional<int> duration_seconds(std::string_view text) {
    constexpr std::string_view units = "smhd";
    constexpr std::int64_t unit_seconds[] = {1, 60, 3600, 86400};
    std::int64_t unit = 1;
    if (const std::size_t at = text.empty() ? units.npos : units.find(text.back()); at != units.npos) {
        unit = unit_seconds[at];
        text.remove_suffix(1);
    }
    const std::optional<std::int64_t> count = whole_number(text);
    if (!count || *count < 0 || *count > INT_MAX / unit) return std::nullopt;
    return static_cast<int>(*count * unit);
}

// A descriptor, or -1 for none.
std::optional<int> descriptor(std::string_view text) {
    const std::optional<std::int64_t> number = whole_number(text);
    if (!number || *number < -1 || *number > INT_MAX) return std::nullopt;
    return static_cast<int>(*number);
}

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

enum class Takes { nothing, value };

struct Option {
    std::string_view name;
    Takes takes;
    bool door_only;
};

constexpr Option options[] = {
    {"--help", Takes::nothing, false},      {"-h", Takes::nothing, false},
    {"--version", Takes::nothing, false},   {"--input-charset", Takes::value, false},
    {"--dropfile", Takes::value, false},    {"--socket", Takes::value, false},
    {"--utf8", Takes::nothing, true},       {"--telnet", Takes::value, true},
    {"--idle", Takes::value, true},         {"--door-info", Takes::nothing, true},
};

const Option* find_option(std::string_view name) {
    for (const Option& option : options) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

class Parser {
public:
    explicit Parser(std::span<const char* const> arguments) : arguments_(arguments) {}

    CommandLine parse() {
        for (next_ = 0; next_ < arguments_.size() && undecided();) {
            const std::string_view word = arguments_[next_++];
            if (word == "--") break;
            if (word.size() < 2 || word.front() != '-') continue;
            take(word);
        }
        if (undecided() && !result_.door_mode() && door_only_ != nullptr) {
            refuse("option '" + std::string(door_only_->name) + "' needs --dropfile or --socket");
        }
        return result_;
    }

private:
    // Neither --help, --version nor a refusal has come yet.
    bool undecided() const {
        return result_.action == CommandLine::Action::run || result_.action == CommandLine::Action::door_info;
    }

    void refuse(std::string why) {
        result_.action = CommandLine::Action::refuse;
        result_.refusal = std::move(why);
    }

    void take(std::string_view word) {
        const std::size_t equals = word.starts_with("--") ? word.find('=') : std::string_view::npos;
        const std::string_view name = word.substr(0, equals);
        const Option* option = find_option(name);
        if (option == nullptr) return refuse("unrecognized option '" + std::string(word) + "'");
        if (option->door_only) door_only_ = option;
        std::optional<std::string_view> value;
        if (equals != std::string_view::npos) value = word.substr(equals + 1);
        if (option->takes == Takes::nothing) {
            if (value) return refuse("option '" + std::string(name) + "' doesn't allow an argument");
            return act(name);
        }
        if (!value) {
            if (next_ == arguments_.size()) return refuse("option '" + std::string(name) + "' requires an argument");
            value = arguments_[next_++];
        }
        if (!set(name, *value)) refuse("invalid argument '" + std::string(*value) + "' for '" + std::string(name) + "'");
    }

    void act(std::string_view name) {
        if (name == "--help" || name == "-h") result_.action = CommandLine::Action::help;
        if (name == "--version") result_.action = CommandLine::Action::version;
        if (name == "--utf8") result_.utf8 = true;
        if (name == "--door-info") result_.action = CommandLine::Action::door_info;
    }

    bool set(std::string_view name, std::string_view value) {
        if (name == "--dropfile") {
            result_.dropfile = std::string(value);
            return !value.empty();
        }
        if (name == "--socket") {
            result_.socket = descriptor(value);
            return result_.socket.has_value();
        }
        if (name == "--idle") {
            result_.idle_seconds = duration_seconds(value);
            return result_.idle_seconds.has_value();
        }
        if (name == "--telnet") {
            if (value != "on" && value != "off") return false;
            result_.telnet = value == "on" ? TelnetChoice::on : TelnetChoice::off;
            return true;
        }
        result_.input_cp437 = same_letters(value, "cp437");
        return result_.input_cp437;
    }

    std::span<const char* const> arguments_;
    std::size_t next_ = 0;
    CommandLine result_;
    // The last option given that means something in door mode alone.
    const Option* door_only_ = nullptr;
};

}  // namespace

CommandLine parse_command_line(std::span<const char* const> arguments) { return Parser(arguments).parse(); }

std::string_view usage_text() { return usage; }
std::string_view version_text() { return version; }

}  // namespace apply
