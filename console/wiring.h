#pragma once

#include "console/console_port.h"
#include "console/line_input.h"
#include "console/terminal.h"
#include "console/text_console.h"
#include "runtime/ports.h"
#include "runtime/run_time.h"

namespace console {

// The parts of one run wired together: the console on its terminal, the run
// time reaching the screen through the console, and line input over both.
// The program and the tests build a run the same way from their own terminal,
// system services, standard streams and file system.
struct Wiring {
    Wiring(Terminal& terminal, runtime::SystemPort& system, runtime::Redirection redirection,
           runtime::FileSystem& file_system)
        : console(terminal), port(console), rt(port, system, redirection, file_system), input(console, rt) {}
    Wiring(const Wiring&) = delete;
    Wiring& operator=(const Wiring&) = delete;

    TextConsole console;
    ConsoleRuntimePort port;
    runtime::RunTime rt;
    LineInput input;
};

}  // namespace console
