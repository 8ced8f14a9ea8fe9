#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "apply/command_line.h"
#include "apply/drop_file.h"
#include "apply/program.h"
#include "console/wiring.h"
#include "host/process/door_link.h"
#include "host/process/door_settings.h"
#include "host/link/headless_terminal.h"
#include "host/process/posix_file_system.h"
#include "host/process/redirection.h"
#include "host/process/signals.h"
#include "host/link/socket_link.h"
#include "host/process/system_services.h"
#include "host/output/terminal_caps.h"
#include "host/link/tty_link.h"
#include "host/link/tty_terminal.h"

namespace {

// A line of main()'s own on standard error, before the run or after it.
void say(const std::string& line) { host::write_standard_error("apply: " + line); }

int cannot_set_up(int error) {
    say("cannot set up the terminal: " + std::string(std::strerror(error)));
    return 2;
}

// What --help and --version print: status 0, or 2 when standard output cannot take it.
int print(std::string_view text) {
    const int error = host::write_standard_output(text);
    if (error == 0) return 0;
    say("standard output: " + std::string(std::strerror(error)));
    return 2;
}

int refuse(const std::string& why) {
    say(why);
    host::write_standard_error(apply::try_help);
    return 2;
}

// A door that cannot start: one line naming what is wrong, status 2.
int door_refused(const std::string& line) {
    say(line);
    return 2;
}

std::string drop_file_read_error(int error) {
    if (error == EINVAL) return "not a regular file";
    if (error == EFBIG) return "too large for a drop file";
    return std::strerror(error);
}

// Door mode's start, before the terminal is touched: the drop file read, the
// caller's link probed. A status instead when the door cannot start.
std::variant<host::DoorSettings, int> start_door(const apply::CommandLine& line,
                                                 std::optional<apply::DropFile>& drop) {
    const std::string path = line.dropfile ? apply::printable(*line.dropfile) : "";
    if (line.dropfile) {
        const host::FileBytes file = host::read_drop_file(*line.dropfile);
        if (file.error != 0) return door_refused(path + ": " + drop_file_read_error(file.error));
        auto parsed = apply::parse_drop_file(file.bytes, *line.dropfile);
        if (const apply::DropFileError* error = std::get_if<apply::DropFileError>(&parsed)) {
            return door_refused(path + ": line " + std::to_string(error->line) + ": " + error->what);
        }
        drop = std::get<apply::DropFile>(parsed);
    }
    const int handle = line.socket ? *line.socket : drop->handle;
    const host::DoorLinkProbe probe = host::probe_door_link(handle);
    if (!probe.link) {
        const std::string named = line.socket ? "--socket " + std::to_string(handle)
                                              : path + ": line 2: the handle " + std::to_string(handle);
        return door_refused(named + " " + probe.problem);
    }
    host::DoorSettings door;
    door.link = *probe.link;
    const bool decoded = line.telnet == apply::TelnetChoice::automatic && drop && drop->telnet_decoded;
    door.telnet = door.link.kind == host::DoorLink::Kind::socket && line.telnet != apply::TelnetChoice::off && !decoded;
    door.utf8 = line.utf8;
    door.idle_seconds = line.idle_seconds.value_or(door.idle_seconds);
    if (drop) {
        door.time_left_seconds = drop->time_left_seconds;
        door.rows = drop->rows;
        door.line_rate = drop->line_rate;
        door.node = drop->node;
        door.alias = drop->alias;
    }
    return door;
}

// --door-info: one name=value a line, each value printable.
std::string door_info(const host::DoorSettings& door, const std::optional<apply::DropFile>& drop) {
    const auto number = [](const std::optional<int>& value) { return value ? std::to_string(*value) : "none"; };
    const bool socket = door.link.kind == host::DoorLink::Kind::socket;
    std::string info;
    info += std::string("format=") + (drop ? apply::format_name(drop->format) : "none") + "\n";
    info += std::string("link=") + (socket ? "socket" : "terminal") +
            (door.link.fd >= 0 ? " " + std::to_string(door.link.fd) : "") + "\n";
    info += std::string("telnet=") + (door.telnet ? "on" : "off") + "\n";
    info += std::string("utf8=") + (door.utf8 ? "on" : "off") + "\n";
    info += "idle=" + std::to_string(door.idle_seconds) + "\n";
    info += "time-left=" + number(door.time_left_seconds) + "\n";
    info += "rows=" + std::to_string(door.rows) + "\n";
    info += "line-rate=" + std::to_string(door.line_rate) + "\n";
    info += "node=" + number(door.node) + "\n";
    info += "real-name=" + (drop ? apply::printable(drop->real_name) : "") + "\n";
    info += "alias=" + apply::printable(door.alias) + "\n";
    info += std::string("emulation=") + apply::emulation_name(drop ? drop->emulation : apply::DropFile::Emulation::unknown) + "\n";
    return info;
}

host::DoorLimits::Settings door_limits(const host::DoorSettings& door) {
    return {std::chrono::seconds(door.idle_seconds), std::chrono::seconds(door.time_left_seconds.value_or(0))};
}

bool over_socket(const std::optional<host::DoorSettings>& door) {
    return door && door->link.kind == host::DoorLink::Kind::socket;
}

// The terminal the screen is drawn on: a door's caller's socket, else the
// controlling terminal (without one, a terminal that a standard stream is),
// whatever standard input and output are; none when there is none. The
// error when one cannot be had.
struct Screen {
    std::unique_ptr<console::Terminal> terminal;
    int error = 0;
};

Screen open_screen(const std::optional<host::DoorSettings>& door) {
    std::unique_ptr<host::Link> link;
    host::TtyTerminal::Speech speech;
    if (over_socket(door)) {
        link = std::make_unique<host::SocketLink>(door->link.fd, door->telnet, door->rows);
    } else {
        host::TtyLink::Opening tty = host::TtyLink::open(door ? door->rows : 0);
        if (tty.error != 0 || !tty.link) return {nullptr, tty.error};
        link = std::move(tty.link);
    }
    if (door) {
        speech = host::TtyTerminal::in_door(door->utf8 ? host::Charset::utf8 : host::Charset::cp437,
                                            host::LinePace::for_door(over_socket(door), door->line_rate));
    } else {
        speech = host::TtyTerminal::own_terminal(*link);
    }
    host::TtyTerminal::Opening opened = host::TtyTerminal::open(std::move(link), std::move(speech));
    if (door && opened.terminal) opened.terminal->enter_door(door_limits(*door));
    return {std::move(opened.terminal), opened.error};
}

int run_apply(int argc, char* argv[]) {
    const std::span<char*> arguments =
        argc > 0 ? std::span(argv + 1, static_cast<std::size_t>(argc - 1)) : std::span<char*>();
    const apply::CommandLine command_line = apply::parse_command_line(arguments);
    switch (command_line.action) {
    case apply::CommandLine::Action::help: return print(apply::usage_text());
    case apply::CommandLine::Action::version: return print(apply::version_text());
    case apply::CommandLine::Action::refuse: return refuse(command_line.refusal);
    case apply::CommandLine::Action::door_info:
    case apply::CommandLine::Action::run: break;
    }
    // Door mode: what the board hands over, checked before the terminal is touched.
    std::optional<host::DoorSettings> door;
    if (command_line.door_mode()) {
        std::optional<apply::DropFile> drop;
        auto started = start_door(command_line, drop);
        if (const int* status = std::get_if<int>(&started)) return *status;
        door = std::get<host::DoorSettings>(started);
        if (command_line.action == apply::CommandLine::Action::door_info) return print(door_info(*door, drop));
        host::close_inherited_descriptors(door->link.fd);
    }
    // What gives the terminal back at every ending comes before the terminal is
    // touched, and is given back after the last line on standard error.
    const host::signals::TakenOver taken_over;
    if (taken_over.taken().failed()) return cannot_set_up(taken_over.taken().error);
    Screen opened = open_screen(door);
    if (opened.error != 0) return cannot_set_up(opened.error);
    std::unique_ptr<console::Terminal> terminal = std::move(opened.terminal);
    const bool screen = terminal != nullptr;
    if (!terminal) terminal = std::make_unique<host::HeadlessTerminal>();
    host::SystemServices system;
    host::PosixFileSystem file_system;
    runtime::Redirection redirection = over_socket(door) ? host::socket_redirection() : host::standard_redirection(screen);
    redirection.input_utf8 = host::locale_charset() == host::Charset::utf8 && !command_line.input_cp437;
    console::Wiring run(*terminal, system, redirection, file_system);
    apply::Services services{run.console, run.input, run.rt};
    try {
        return apply::run_program(services);
    } catch (const host::DoorClosed& closed) {
        // The limit first, then what the run came to.
        host::write_standard_error(closed.line);
        return apply::run_cut_off(services);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    try {
        return run_apply(argc, argv);
    } catch (const std::bad_alloc&) {
        // Memory ran out where the run's own report cannot take it: before
        // the run, or in its last line. The terminal is given back by then.
        host::write_standard_error("apply: Out of memory (error 7)");
        return 2;
    }
}
