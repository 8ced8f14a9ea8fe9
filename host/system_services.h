#pragma once

#include "runtime/ports.h"

namespace host {

// The exit pause's wait, and the line on standard error.
class SystemServices final : public runtime::SystemPort {
public:
    void pause_briefly() override;
    // A line that cannot be written is dropped: never the exit status.
    void write_standard_error(std::string_view line) override;
};

}  // namespace host
