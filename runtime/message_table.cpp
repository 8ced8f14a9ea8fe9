#include "runtime/message_table.h"

#include <algorithm>
#include <array>

#include "runtime/run_error.h"

namespace runtime {
namespace {

struct Entry {
    std::uint16_t code;
    std::string_view text;
};

using message_class::no_line;
using message_class::numbered;
using message_class::report;
// Classes of texts for failures this system never meets: the run time's own
// bookkeeping and the start-up.
constexpr std::uint8_t internal = 0x90;
constexpr std::uint8_t startup = 0x98;

constexpr std::array table{
    Entry{make_code(numbered, 5), "Illegal function call"},
    Entry{make_code(numbered, 6), "Overflow"},
    Entry{make_code(numbered, 7), "Out of memory"},
    Entry{make_code(numbered, 11), "Division by zero"},
    Entry{make_code(numbered, 14), "Out of string space"},
    Entry{make_code(numbered, 24), "Device timeout"},
    Entry{make_code(numbered, 25), "Device fault"},
    Entry{make_code(numbered, 27), "Out of paper"},
    Entry{make_code(numbered, 52), "Bad file name or number"},
    Entry{make_code(numbered, 53), "File not found"},
    Entry{make_code(numbered, 54), "Bad file mode"},
    Entry{make_code(numbered, 55), "File already open"},
    Entry{make_code(numbered, 57), "Device I/O error"},
    Entry{make_code(numbered, 61), "Disk full"},
    Entry{make_code(numbered, 62), "Input past end of file"},
    Entry{make_code(numbered, 64), "Bad file name"},
    Entry{make_code(numbered, 67), "Too many files"},
    Entry{make_code(numbered, 68), "Device unavailable"},
    Entry{make_code(numbered, 70), "Permission denied"},
    Entry{make_code(numbered, 71), "Disk not ready"},
    Entry{make_code(numbered, 72), "Disk-media error"},
    Entry{make_code(numbered, 75), "Path/File access error"},
    Entry{make_code(numbered, 76), "Path not found"},
    Entry{make_code(numbered, 255), "Unprintable error"},
    Entry{make_code(report, 0), "Redo from start"},
    Entry{make_code(report, 7), "Hit any key to return to system"},
    Entry{make_code(report, 8), " in "},
    Entry{make_code(report, 9), " of "},
    Entry{make_code(report, 10), "line "},
    Entry{make_code(report, 11), "module "},
    Entry{make_code(report, 12), " at address "},
    Entry{make_code(report, 13), "*Break*"},
    Entry{make_code(internal, 0), "String space corrupt"},
    Entry{make_code(internal, 7), "Out of stack space"},
    Entry{make_code(no_line, 0), "No line number in "},
    Entry{make_code(startup, 0), "Requires DOS 2.10 or later"},
    Entry{make_code(startup, 1), "Error during run-time initialization"},
    Entry{make_code(startup, 2), "Out of memory"},
    Entry{make_code(startup, 3), "DOS memory-arena error"},
    Entry{make_code(startup, 4), "Far heap corrupt"},
};

}  // namespace

std::string_view message_text(std::uint16_t code) {
    if (code_class(code) == 0) code = make_code(numbered, code_number(code));
    const auto* found = std::find_if(table.begin(), table.end(), [code](const Entry& e) { return e.code == code; });
    if (found != table.end()) return found->text;
    return message_text(make_code(numbered, 255));
}

}  // namespace runtime
