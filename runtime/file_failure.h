#pragma once

#include <string>

#include "runtime/file_system.h"

namespace runtime {

// What a failure of a file the letter goes to met, for the line in words that
// standard error gets at the end.
struct FileFailure {
    // The name as typed.
    std::string name;
    // The host path it reached; empty when the failure came before there was one.
    std::string path;
    Barrier barrier = Barrier::none;
    // What the system said (errno); 0 when it said nothing.
    int os_error = 0;
    // The failure is the folder's: the file is not there and cannot be made in it.
    bool in_folder = false;
    // `path` is the device a device name stands for, not a path the user typed.
    bool device = false;
};

}  // namespace runtime
