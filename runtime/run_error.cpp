#include "runtime/run_error.h"

namespace runtime {

void raise_error(std::uint16_t code, SourcePlace where) { throw RunError{code, where}; }

}  // namespace runtime
