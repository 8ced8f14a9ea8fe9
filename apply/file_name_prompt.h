#pragma once

#include <string>

#include "apply/services.h"

namespace apply {

// Asks for the application file's name and returns it as typed, never empty;
// an empty answer ends the run with a parting message.
std::string file_name_prompt(Services& services);

}  // namespace apply
