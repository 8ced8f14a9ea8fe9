#pragma once

#include <string_view>

namespace runtime {

// What the run time needs of the console. The program wires it to the text
// console; the run time never draws by itself.
class ConsolePort {
public:
    virtual ~ConsolePort() = default;
    // Standard output while it is the terminal: each byte lands on the cursor
    // cell and keeps that cell's colours; CR to column 1, LF one row down.
    virtual void write_standard_output(std::string_view bytes) = 0;
    // The screen device: text placed as a console item in the current colours,
    // and the console's line end.
    virtual void write_screen_text(std::string_view bytes) = 0;
    virtual void write_screen_line_end() = 0;
    // The keyboard, for the exit pause and the break report.
    virtual void discard_keys() = 0;
    virtual void wait_key() = 0;
    // Hands the display back; the screen stays as it is.
    virtual void close_console() = 0;
};

// The exit pause's wait, and standard error. The host takes the signals over
// before the run and gives them back after it.
class SystemPort {
public:
    virtual ~SystemPort() = default;
    virtual void pause_briefly() = 0;
    // One line for whoever started the run; `line` has no line end.
    virtual void write_standard_error(std::string_view line) = 0;
};

// Whether standard input, output and error are the console, noted at start-up.
struct Redirection {
    bool input = false;
    bool output = false;
    // Standard error is redirected unless the screen is drawn on it.
    bool error = false;
    int input_fd = 0;
    int output_fd = 1;
    // A redirected line that is valid UTF-8 spells characters, entered as
    // typed ones are; any other line is code page 437 (a UTF-8 locale).
    bool input_utf8 = false;
    // The console is shown on a terminal; without one the screen devices
    // have nowhere to show what is written to them.
    bool screen = true;
};

}  // namespace runtime
