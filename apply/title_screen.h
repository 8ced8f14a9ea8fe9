#pragma once

#include "console/text_console.h"

namespace apply {

// The banner and the spinner, until a key is pressed.
void title_screen(console::TextConsole& console);

}  // namespace apply
