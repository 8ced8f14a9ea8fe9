#pragma once

namespace apply {

// Numbered lines of the program text, as the untrapped-error report names them:
// the form screen and what follows it, and the program's own error report.
constexpr int form_screen_line = 100;
constexpr int error_report_line = 5802;

}  // namespace apply
