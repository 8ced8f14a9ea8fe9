#pragma once

#include "console/text_console.h"
#include "runtime/ports.h"

namespace console {

// The run time's view of the text console.
class ConsoleRuntimePort final : public runtime::ConsolePort {
public:
    explicit ConsoleRuntimePort(TextConsole& console) : console_(console) {}

    void write_standard_output(std::string_view bytes) override {
        for (const char c : bytes) console_.write_teletype(static_cast<std::uint8_t>(c));
        console_.present();
    }
    void write_screen_text(std::string_view bytes) override { console_.write_text(bytes); }
    void write_screen_line_end() override { console_.line_end(); }
    void discard_keys() override { console_.discard_keys(); }
    void wait_key() override { console_.read_key(true); }
    void close_console() override { console_.close_console(); }

private:
    TextConsole& console_;
};

}  // namespace console
