#pragma once

#include <functional>

#include "apply/program.h"
#include "support/rig.h"

namespace apply_test {

using testing_support::on;

// The rig as the stages see it: their services, and the program's error
// trap around them.
struct StageRig : testing_support::Rig {
    using Rig::Rig;

    apply::Services services{console, input, rt};

    // Runs stages under the program's error trap, as the program does.
    runtime::Outcome run_with_trap(const std::function<void()>& stages) {
        return rt.run([&] {
            rt.install_error_trap([this] { apply::error_report(services); });
            stages();
        });
    }
};

}  // namespace apply_test
