#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "apply/command_line.h"
#include "apply/program.h"
#include "console/wiring.h"
#include "host/headless_terminal.h"
#include "host/posix_file_system.h"
#include "host/redirection.h"
#include "host/signals.h"
#include "host/system_services.h"
#include "host/tty_link.h"
#include "host/tty_terminal.h"

namespace {

int cannot_set_up(int error) {
    std::fprintf(stderr, "apply: cannot set up the terminal: %s\n", std::strerror(error));
    return 2;
}

// What --help and --version print: status 0, or 2 when standard output cannot take it.
int print(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return 0;
    std::perror("apply: standard output");
    return 2;
}

int refuse(const std::string& why) {
    std::fprintf(stderr, "apply: %s\n%s\n", why.c_str(), std::string(apply::try_help).c_str());
    return 2;
}

int run_apply(int argc, char* argv[]) {
    const std::span<char*> arguments = argc > 0 ? std::span(argv + 1, static_cast<std::size_t>(argc - 1)) : std::span<char*>();
    const apply::CommandLine command_line = apply::parse_command_line(arguments);
    switch (command_line.action) {
    case apply::CommandLine::Action::help: return print(apply::usage_text());
    case apply::CommandLine::Action::version: return print(apply::version_text());
    case apply::CommandLine::Action::refuse: return refuse(command_line.refusal);
    case apply::CommandLine::Action::door_info:
    case apply::CommandLine::Action::run: break;
    }
    // What gives the terminal back at every ending comes before the terminal is
    // touched, and is given back after the last line on standard error.
    const host::signals::TakenOver taken_over;
    if (taken_over.taken().failed()) return cannot_set_up(taken_over.taken().error);
    // The PC screen is the controlling terminal (without one, a terminal that a
    // standard stream is), whatever standard input and output are.
    host::TtyLink::Opening tty = host::TtyLink::open();
    if (tty.error != 0) return cannot_set_up(tty.error);
    std::unique_ptr<console::Terminal> terminal;
    if (tty.link) {
        host::TtyTerminal::Opening opened = host::TtyTerminal::open(std::move(tty.link));
        if (opened.error != 0) return cannot_set_up(opened.error);
        terminal = std::move(opened.terminal);
    }
    const bool screen = terminal != nullptr;
    if (!terminal) terminal = std::make_unique<host::HeadlessTerminal>();
    host::SystemServices system;
    host::PosixFileSystem file_system;
    console::Wiring run(*terminal, system, host::standard_redirection(screen), file_system);
    apply::Services services{run.console, run.input, run.rt};
    return apply::run_program(services);
}

}  // namespace

int main(int argc, char* argv[]) {
    try {
        return run_apply(argc, argv);
    } catch (const std::bad_alloc&) {
        // Memory ran out where the run's own report cannot take it: before
        // the run, or in its last line. The terminal is given back by then.
        std::fputs("apply: error 7: Out of memory\n", stderr);
        return 2;
    }
}
