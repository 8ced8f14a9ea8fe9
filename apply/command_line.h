#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace apply {

// Whether the telnet protocol is spoken on a socket: as the link and the drop
// file decide, or as the option says.
enum class TelnetChoice { automatic, on, off };

// What the command line asks for. Options are read in order up to `--`; the
// first of --help, --version and a refused word decides what the run does.
// Words that do not begin with `-` (and `-` itself) are operands, which have
// no effect: boards add their own to a door's command line.
struct CommandLine {
    enum class Action { run, help, version, door_info, refuse };
    Action action = Action::run;
    // For `refuse`: what was wrong, as in "unrecognized option '-x'".
    std::string refusal;

    // Door mode: either of the first two.
    std::optional<std::string> dropfile;
    std::optional<int> socket;
    bool utf8 = false;
    TelnetChoice telnet = TelnetChoice::automatic;
    // Seconds without a key before a door run ends; none: the door's default.
    std::optional<int> idle_seconds;

    // Redirected standard input as code page 437 bytes whatever the locale.
    bool input_cp437 = false;

    bool door_mode() const { return dropfile.has_value() || socket.has_value(); }
};

// The arguments after the program's name. Pure: nothing is read or written.
CommandLine parse_command_line(std::span<const char* const> arguments);

// What --help and --version print.
std::string_view usage_text();
std::string_view version_text();
// The line after a refusal's, as GNU tools give it.
inline constexpr std::string_view try_help = "Try 'apply --help' for more information.";

}  // namespace apply
