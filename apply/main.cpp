#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "apply/command_line.h"
#include "apply/program.h"
#include "console/wiring.h"
#include "host/headless_terminal.h"
#include "host/posix_file_system.h"
#include "host/redirection.h"
#include "host/system_services.h"
#include "host/tty_terminal.h"

namespace {

int run_apply(int argc, char* argv[]) {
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
