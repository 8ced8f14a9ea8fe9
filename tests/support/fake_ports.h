#pragma once

#include <string>

#include "runtime/ports.h"

namespace testing_support {

// The console as the run time sees it, recording what it was asked to do.
class FakeConsolePort : public runtime::ConsolePort {
public:
    std::string standard_output;
    std::string screen;
    int discards = 0;
    int key_waits = 0;
    bool closed = false;

    void write_standard_output(std::string_view bytes) override { standard_output += bytes; }
    void write_screen_text(std::string_view bytes) override { screen += bytes; }
    void write_screen_line_end() override { screen += "<line end>"; }
    void discard_keys() override { ++discards; }
    void wait_key() override { ++key_waits; }
    void close_console() override { closed = true; }
};

class FakeSystemPort : public runtime::SystemPort {
public:
    int pauses = 0;
    std::string standard_error;

    void pause_briefly() override { ++pauses; }
    void write_standard_error(std::string_view line) override { (standard_error += line) += '\n'; }
};

}  // namespace testing_support
