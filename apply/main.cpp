#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "apply/command_line.h"
#include "apply/program.h"
#include "console/wiring.h"
#include "host/headless_terminal.h"
#include "host/posix_file_system.h"
#include "host/redirection.h"
#include "host/system_services.h"
#include "host/tty_terminal.h"

int main(int argc, char* argv[]) {
    if (const std::optional<int> status = apply::answer_command_line(argc, argv)) return *status;
    // The PC screen is the controlling terminal, whatever standard input and output are.
    host::TtyTerminal::Opening tty = host::TtyTerminal::open();
    if (tty.error != 0) {
        std::fprintf(stderr, "apply: cannot set up the terminal: %s\n", std::strerror(tty.error));
        return 2;
    }
    std::unique_ptr<console::Terminal> terminal = std::move(tty.terminal);
    const bool screen = terminal != nullptr;
    if (!terminal) terminal = std::make_unique<host::HeadlessTerminal>();
    host::SystemServices system;
    host::PosixFileSystem file_system;
    console::Wiring run(*terminal, system, host::standard_redirection(screen), file_system);
    apply::Services services{run.console, run.input, run.rt};
    return apply::run_program(services);
}
