#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/file_failure.h"
#include "runtime/file_system.h"

namespace runtime {

// The line in words that standard error gets for a run that ended by the
// error `code`. For a failure of the letter's file:
//   apply: cannot write NAME: WHAT (WHY, error N)
// NAME as typed, WHAT the file or folder it reached and what was wrong with
// it, WHY what the system said (the error's message when it said nothing);
// for any other failure:
//   apply: MESSAGE (error N)
// A path is shown relative to the working folder when the name was typed
// relative to it (".." for the folder above), and as the system names it
// when it was typed from the root: either way nothing the user did not type
// is told of the folders above the working folder, which a door's caller
// must not learn.
std::string failure_line(std::uint16_t code, const std::optional<FileFailure>& failure, FileSystem& file_system);

}  // namespace runtime
