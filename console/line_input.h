#pragma once

#include <string>
#include <string_view>

#include "console/key_source.h"
#include "console/standard_input_keys.h"
#include "console/text_console.h"
#include "runtime/run_time.h"

namespace console {

struct ParsedItem {
    std::string item;
    bool well_formed = true;
};

// One text item out of a typed line: leading blanks skipped, a quoted item
// understood, trailing blanks trimmed; more than one item is malformed.
ParsedItem parse_text_item(std::string_view line);

// Reading a typed line on the console, from the keyboard or, when standard
// input is redirected, from its bytes.
class LineInput {
public:
    LineInput(TextConsole& console, runtime::RunTime& rt);

    // With `masked`, every character of the line (the blanks of Tab and Right
    // too) is shown as '*', also in the copy to a redirected standard output;
    // editing works on the real text, which is returned.
    std::string read_line(std::string_view prompt, bool line_end, bool masked = false);
    // Asks again, below, until the line holds exactly one item.
    std::string read_item(std::string_view prompt, bool question_mark, bool line_end);

    // For standard error's notes on a redirected standard input: what the
    // lines read from now on answer ("the file name"), and, after the last
    // read, the lines that none took.
    void ask(std::string question, bool secret = false) { standard_input_.ask(std::move(question), secret); }
    void note_unread_lines();

private:
    void write_bytes(std::string_view bytes);
    std::string edit(bool masked, bool line_end);

    TextConsole& console_;
    runtime::RunTime& rt_;
    KeyboardKeys keyboard_;
    StandardInputKeys standard_input_;
};

}  // namespace console
