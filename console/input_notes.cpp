#include "console/input_notes.h"

#include <cstdio>
#include <string>

namespace console {
namespace {

void note(runtime::RunTime& rt, std::size_t line, std::string_view fact) {
    rt.note_input("apply: standard input line " + std::to_string(line) + ": " + std::string(fact));
}

// In quotation marks, control codes as \xNN.
std::string quoted(runtime::RunTime& rt, std::string_view text) {
    std::string shown;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return '"' + rt.file_system().host_name(shown) + '"';
}

}  // namespace

void note_refused_item(runtime::RunTime& rt, std::size_t line, std::string_view text, std::string_view question) {
    note(rt, line,
         quoted(rt, text) + " is not one item, refused with \"Redo from start\"; line " + std::to_string(line + 1) +
             " answers " + std::string(question) + " in its place");
}

void note_input_end(runtime::RunTime& rt, std::size_t line, bool inside_line, std::string_view question) {
    std::string fact = "no answer to " + std::string(question) + ": the input ends ";
    if (inside_line) {
        fact += "in this line, which lacks its line end";
    } else if (line == 1) {
        fact += "before its first line";
    } else {
        fact += "after line " + std::to_string(line - 1);
    }
    note(rt, line, fact);
}

void note_untypable(runtime::RunTime& rt, std::size_t line, std::optional<char32_t> ch) {
    std::string character = "a character";
    if (ch) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*ch));
        character = "character " + std::string(code);
    }
    note(rt, line, character + " cannot be typed in code page 437: left out");
}

void note_unread_lines(runtime::RunTime& rt, std::size_t first, std::size_t count) {
    note(rt, first,
         count == 1 ? std::string("1 line left over after the last answer, not read")
                    : std::to_string(count) + " lines left over after the last answer (to line " +
                          std::to_string(first + count - 1) + "), not read");
}

}  // namespace console
