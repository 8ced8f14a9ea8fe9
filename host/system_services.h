#pragma once

#include "runtime/ports.h"

namespace host {

// The signal handlers, installed for the run and put back at its end (SIGINT
// is Ctrl-Break; the ending and crash signals give the terminal back first),
// the exit pause's wait, and the line on standard error.
class SystemServices final : public runtime::SystemPort {
public:
    void take_over() override;
    void give_back() override;
    void pause_briefly() override;
    void write_standard_error(std::string_view line) override;
};

}  // namespace host
