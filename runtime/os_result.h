#pragma once

namespace runtime {

// The outcome of one operating-system call: `value` when it succeeded, else
// the call's errno in `error`.
struct OsResult {
    long value = 0;
    int error = 0;
    bool failed() const { return error != 0; }
};

}  // namespace runtime
