#pragma once

#include <string>
#include <string_view>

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

    std::string read_line(std::string_view prompt, bool line_end);
    std::string read_item(std::string_view prompt, bool question_mark, bool line_end);

private:
    TextConsole& console_;
    runtime::RunTime& rt_;
};

}  // namespace console
