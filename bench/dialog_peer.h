#pragma once

// The peer: dialog --form with the form's sixteen labels, a field of 40
// columns (255 characters) beside each.

#include <filesystem>
#include <optional>
#include <string>

#include "e2e/harness.h"

namespace bench {

// The harness starts a program without arguments: this writes a script into
// `dir` that execs dialog with the form's; none when dialog is not installed.
std::optional<std::string> write_dialog_script(const std::filesystem::path& dir);

// The form on screen and the cursor in its first field.
bool dialog_form_ready(const e2e::VtScreen& screen);

}  // namespace bench
