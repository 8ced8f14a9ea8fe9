#include <unistd.h>

#include "apply/program.h"
#include "console/console_port.h"
#include "host/headless_terminal.h"
#include "host/system_services.h"
#include "runtime/file_system.h"

int main() {
    host::HeadlessTerminal terminal;
    host::SystemServices system;
    runtime::PosixFileSystem file_system;
    console::TextConsole console(terminal);
    console::ConsoleRuntimePort port(console);
    const runtime::Redirection redirection{isatty(0) == 0, isatty(1) == 0};
    runtime::RunTime rt(port, system, redirection, file_system);
    console::LineInput input(console, rt);
    apply::Services services{console, input, rt};
    return apply::run_program(services);
}
