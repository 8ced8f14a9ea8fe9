// Any keys, typed one by one or ahead in bursts, from any cursor cell, ending
// with Enter (or any bytes through redirected standard input): the line never
// grows past 255 bytes nor holds a byte its key source cannot enter, the cells
// from where the edit began show exactly the line and every other cell the
// editor wrote is blank again, and the cursor never rests past the right edge
// while the editor waits. Break and the end of standard input end the edit as
// the run's end (ProgramExit) or RunError 62.
//
// Input: a flags byte (bit 0: masked echo; bit 1: the keys are standard input;
// bit 2: the function-key line is on; bit 3: its lines in UTF-8 spell
// characters), the start row and column, then either
// keys, two bytes each (flags: bit 0 ends a burst, bit 1 an extended key; then
// its character or scan code), or the bytes of standard input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/line_editor.h"
#include "console/pc_colours.h"
#include "console/standard_input_keys.h"
#include "console/text_console.h"
#include "console/wiring.h"
#include "host/process/posix_file_system.h"
#include "runtime/run_error.h"
#include "support/fake_ports.h"
#include "support/fake_terminal.h"
#include "support/memory_file.h"

namespace {

using console::KeyEvent;

constexpr console::TextAttribute editor_colours =
    console::text_attribute(console::colour::yellow, console::colour::red);

void check(bool ok) {
    if (!ok) std::abort();
}

// Bytes the key source can never put into the line.
bool can_enter(std::uint8_t byte, bool from_standard_input) {
    switch (byte) {
        case 2: case 3: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14:
        case 18: case 20: case 21: case 27: case 28: case 29: case 30: case 31:
            return false;
        case 0: return false;  // standard input enters it as 254
        case 253: return from_standard_input;
        default: return true;
    }
}

// Rows 1 to 24 are filled with dots in the colours of their row number, so
// that the rows the text window scrolled can be counted afterwards.
void mark_rows(console::TextConsole& c) {
    for (int row = 1; row <= console::window_bottom; ++row) {
        const auto marker = static_cast<console::TextAttribute>(row);
        c.set_color(console::foreground_of(marker), console::background_of(marker));
        c.locate(row, 1);
        c.write_text(std::string(console::screen_columns, '.'));
    }
}

int scrolled_rows(const console::TextConsole& c, int start_row) {
    if (start_row == 1) return 0;
    const int marker = c.cell(1, 1).attribute;
    check(marker >= 1 && marker <= console::window_bottom);
    return marker - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint8_t flags = data[0];
    const bool masked = flags & 1;
    const bool from_standard_input = flags & 2;
    const int start_row = data[1] % console::window_bottom + 1;
    const int start_column = data[2] % (console::screen_columns + 1) + 1;
    data += 3;
    size -= 3;

    // Keys typed while the editor waits; the exit pause after a break is
    // answered with Enter.
    testing_support::FakeTerminal terminal;
    testing_support::FakeSystemPort system;
    host::PosixFileSystem file_system;
    runtime::Redirection redirection;
    std::optional<testing_support::MemoryFile> input;
    if (from_standard_input) {
        input.emplace(std::string_view(reinterpret_cast<const char*>(data), size));
        redirection.input = true;
        redirection.input_fd = input->fd();
        redirection.input_utf8 = flags & 8;
    } else {
        terminal.bursts.emplace_back();
        for (std::size_t i = 0; i + 1 < size; i += 2) {
            const bool extended = data[i] & 2;
            terminal.bursts.back().keys.push_back(extended ? KeyEvent{0, data[i + 1]} : KeyEvent{data[i + 1], 0});
            if (data[i] & 1) terminal.bursts.emplace_back();
        }
        terminal.bursts.back().keys.push_back(console::enter_key);
    }
    console::Wiring run(terminal, system, redirection, file_system);
    console::TextConsole& c = run.console;

    mark_rows(c);
    if (flags & 4) c.switch_key_line(true);
    c.set_color(console::foreground_of(editor_colours), console::background_of(editor_colours));
    c.set_cursor({start_row, start_column});

    console::KeyboardKeys keyboard(c);
    console::StandardInputKeys standard_input(c, run.rt);
    console::KeySource& keys = from_standard_input ? static_cast<console::KeySource&>(standard_input) : keyboard;
    std::string text;
    bool returned = false;
    try {
        text = console::LineEditor(c, keys, run.rt, masked).edit_line();
        returned = true;
    } catch (const runtime::ProgramExit&) {
    } catch (const runtime::RunError& e) {
        check(from_standard_input && e.code == runtime::err::input_past_end);
    }
    // The last burst ends with Enter: only the exit pause waits past the script.
    check(terminal.unscripted_waits == 0 || system.pauses > 0);
    for (const auto& wait : terminal.waits) check(!wait.visible || wait.cursor.column <= console::screen_columns);
    if (!returned) return 0;

    check(text.size() <= console::LineEditor::max_length);
    for (const char byte : text) check(can_enter(static_cast<std::uint8_t>(byte), from_standard_input));
    check(!c.cursor_visible());

    // The line occupies consecutive cells from where the edit began (the
    // start of the next row when the cursor stood past the right edge).
    const int first_row = start_column > console::screen_columns ? start_row + 1 : start_row;
    const int first_column = start_column > console::screen_columns ? 1 : start_column;
    const int row = first_row - scrolled_rows(c, start_row);
    const int first_cell = (row - 1) * console::screen_columns + first_column - 1;
    const int last_cell = first_cell + static_cast<int>(text.size());
    check(first_cell >= 0 && last_cell <= console::window_bottom * console::screen_columns);
    // Outside the line, what the editor wrote is blank again: erased characters
    // and the right edge's blank.
    for (int cell = 0; cell < console::window_bottom * console::screen_columns; ++cell) {
        const console::ScreenCell& shown = c.cell(cell / console::screen_columns + 1, cell % console::screen_columns + 1);
        if (cell >= first_cell && cell < last_cell) {
            const std::uint8_t byte = static_cast<std::uint8_t>(text[static_cast<std::size_t>(cell - first_cell)]);
            check(shown.glyph == (masked ? '*' : byte) && shown.attribute == editor_colours);
        } else if (shown.attribute == editor_colours) {
            check(shown.glyph == ' ');
        }
    }
    return 0;
}
