#pragma once

#include "runtime/ports.h"

namespace host {

// Start-up take-over and give-back of process state, and the exit pause's
// wait. The signal handlers stand in for the break setting and the failure
// interrupts: SIGINT is Ctrl-Break, the ending and crash signals give the
// terminal back first.
class SystemServices final : public runtime::SystemPort {
public:
    void take_over() override;
    void give_back() override;
    void pause_briefly() override;
};

}  // namespace host
