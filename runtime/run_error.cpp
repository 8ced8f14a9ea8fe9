#include "runtime/run_error.h"

namespace runtime {

void raise_error(std::uint16_t code, std::source_location where) { throw RunError{code, where}; }

}  // namespace runtime
