#pragma once

#include <string>
#include <string_view>

#include "runtime/file_system.h"

namespace runtime {

// How the user finds what a file name opened: a device by its name, a disk
// file by its host path, relative to the working directory when it lies
// below it (so nothing is said of the folders above).
std::string findable_name(std::string_view name, FileSystem& file_system);

}  // namespace runtime
