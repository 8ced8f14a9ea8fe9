#pragma once

#include "runtime/ports.h"

namespace host {

// The exit pause's wait, and the line on standard error.
class SystemServices final : public runtime::SystemPort {
public:
    void pause_briefly() override;
    void write_standard_error(std::string_view line) override;
};

// The line and its end on standard error in one call where the system takes
// them whole, with nothing allocated. A line that cannot be written is
// dropped: never the exit status.
void write_standard_error(std::string_view line);

// The text whole on standard output, unbuffered, as --help and --version
// print it; the errno of the write that failed, else 0.
int write_standard_output(std::string_view text);

}  // namespace host
