#pragma once

#include <string>

#include "apply/field_entry.h"
#include "apply/services.h"

namespace apply {

// Writes the answers as the letter to the named file behind a status box,
// clears the screen and ends the run.
[[noreturn]] void application_writer(Services& services, const std::string& file_name,
                                      const ApplicationAnswers& answers);

}  // namespace apply
