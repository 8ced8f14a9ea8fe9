#pragma once

#include <optional>
#include <string_view>

#include "runtime/file_system.h"

namespace runtime {

// A printer's options: nothing, or "BIN" in either case with blanks around it.
bool valid_printer_options(std::string_view options);

// A serial port's options "speed,parity,data,stop", each of them optional
// (300, E, 7 and 1 when left out); none when they are malformed.
std::optional<SerialSettings> serial_options(std::string_view options);

}  // namespace runtime
