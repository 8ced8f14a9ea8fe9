#pragma once

#include <cstdint>
#include <optional>

#include "runtime/output_file.h"
#include "runtime/run_error.h"
#include "support/fake_ports.h"
#include "support/files.h"
#include "support/test_file_system.h"

namespace file_test {

// A file table on the test file system, the fake console and standard output
// that is the console.
struct FileRig {
    testing_support::TestFileSystem file_system;
    testing_support::FakeConsolePort console;
    runtime::StandardOutput output{console, file_system, false};
    runtime::FileTable files{file_system, console, output};
};

// The error number a call raises; none when it returns.
template <typename Call>
std::optional<std::uint16_t> error_of(Call call) {
    try {
        call();
    } catch (const runtime::RunError& e) {
        return e.code;
    }
    return std::nullopt;
}

}  // namespace file_test
