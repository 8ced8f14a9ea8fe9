#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "apply/program.h"
#include "console/text_console.h"
#include "console/wiring.h"
#include "support/fake_ports.h"
#include "support/fake_terminal.h"
#include "support/files.h"
#include "support/screen_rows.h"
#include "support/test_file_system.h"

namespace apply_test {

using testing_support::on;

// What a test supplies to a run: the terminal, the system services, a fresh
// working directory and the file system.
struct StageDevices {
    testing_support::FakeTerminal terminal;
    testing_support::FakeSystemPort system;
    testing_support::TemporaryFolder folder;
    testing_support::TestFileSystem file_system;
};

// Everything a stage runs on, wired as the program wires it; the console and
// standard streams are not redirected unless the test says so.
struct StageRig : StageDevices, console::Wiring {
    explicit StageRig(runtime::Redirection redirection = {})
        : console::Wiring(terminal, system, redirection, file_system) {}

    apply::Services services{console, input, rt};

    // Runs stages under the program's error trap, as the program does.
    runtime::Outcome run_with_trap(const std::function<void()>& stages) {
        return rt.run([&] {
            rt.install_error_trap([this] { apply::error_report(services); });
            stages();
        });
    }

    // Each line typed and ended with Enter.
    void type_lines(std::initializer_list<std::string_view> lines) {
        for (const std::string_view line : lines) {
            terminal.type_text(line);
            terminal.type({{13, 28}});
        }
    }

    std::string glyphs(int row, int first = 1, int last = console::screen_columns) const {
        return testing_support::glyphs(console, row, first, last);
    }
    // True when every cell of the range has this attribute.
    bool all_in(console::TextAttribute attribute, int row, int first, int last) const {
        return testing_support::other_attribute(console, attribute, row, first, last) == 0;
    }
};

}  // namespace apply_test
