// Any sequence of console operations: the cursor stays on the screen, and
// writes made from inside the text window never touch row 25 (unless they
// hold the clear-screen code).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/text_console.h"
#include "runtime/run_error.h"
#include "support/fake_terminal.h"

namespace {

std::array<console::ScreenCell, 80> bottom_row(const console::TextConsole& c) {
    std::array<console::ScreenCell, 80> row;
    for (int column = 1; column <= 80; ++column) row[column - 1] = c.cell(25, column);
    return row;
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing_support::FakeTerminal terminal;
    console::TextConsole c(terminal);
    std::size_t i = 0;
    auto next = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        const std::uint8_t op = next();
        const std::size_t length = next() % 100;
        std::string text;
        for (std::size_t n = 0; n < length && i < size; ++n) text += static_cast<char>(next());
        const bool in_window = c.get_cursor().row <= console::window_bottom && text.find('\f') == std::string::npos;
        const auto before = bottom_row(c);
        bool writes = true;
        try {
            switch (op % 9) {
                case 0: c.write_text(text); break;
                case 1: c.write_line(text); break;
                case 2: for (const char b : text) c.write_char(static_cast<std::uint8_t>(b)); break;
                case 3: c.write_number(static_cast<std::int16_t>(length * 331 - 16000)); break;
                case 4: writes = false; c.locate(static_cast<int>(length % 27), static_cast<int>(next() % 83)); break;
                case 5: writes = false; c.set_color(static_cast<int>(length % 34) - 1, static_cast<int>(next() % 17)); break;
                case 6: writes = false; c.switch_key_line(length % 2 == 1); break;
                case 7: writes = false; for (const char b : text) c.write_teletype(static_cast<std::uint8_t>(b)); break;
                default: writes = false; c.set_cursor({static_cast<int>(length % 25) + 1, static_cast<int>(next() % 81) + 1}); break;
            }
        } catch (const runtime::RunError& e) {
            check(e.code == runtime::err::illegal_function_call);
        }
        const console::CursorPosition cursor = c.get_cursor();
        check(cursor.row >= 1 && cursor.row <= 25 && cursor.column >= 1 && cursor.column <= 81);
        if (writes && in_window) check(bottom_row(c) == before);
    }
    return 0;
}
