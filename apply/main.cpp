#include <memory>

#include "apply/program.h"
#include "console/console_port.h"
#include "host/headless_terminal.h"
#include "host/redirection.h"
#include "host/system_services.h"
#include "host/tty_terminal.h"
#include "runtime/file_system.h"

int main() {
    // The PC screen is the controlling terminal, whatever standard input and output are.
    std::unique_ptr<console::Terminal> terminal = host::TtyTerminal::open();
    if (!terminal) terminal = std::make_unique<host::HeadlessTerminal>();
    host::SystemServices system;
    runtime::PosixFileSystem file_system;
    console::TextConsole console(*terminal);
    console::ConsoleRuntimePort port(console);
    const runtime::Redirection redirection = host::standard_redirection();
    runtime::RunTime rt(port, system, redirection, file_system);
    console::LineInput input(console, rt);
    apply::Services services{console, input, rt};
    return apply::run_program(services);
}
