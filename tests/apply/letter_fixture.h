#pragma once

#include <array>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace apply_test {

// The letter's twenty lines as the writer must write them, each answer line
// up to where its answer goes.
constexpr std::array<std::string_view, 20> letter_lines{
    "Dear Coordinator:",
    "",
    "Here is my Application to Brackwen.",
    "",
    "SysOp First Name   : ",
    "SysOp Last Name    : ",
    "BBS Name           : ",
    "BBS Hours          : ",
    "Number of Users    : ",
    "Daily Calls        : ",
    "BBS Software       : ",
    "Logon Name         : ",
    "Logon PW           : ",
    "BBS Phone          : ",
    "Home Phone         : ",
    "Address            : ",
    "City, State        : ",
    "Zip                : ",
    "Age                : ",
    "Hub?               : ",
};

// The letter holding these sixteen answers, its lines ended with CR LF.
inline std::string letter_with(std::span<const std::string> answers) {
    constexpr std::size_t first_answer_line = 4;
    if (answers.size() != letter_lines.size() - first_answer_line) throw std::logic_error("not sixteen answers");
    std::string letter;
    for (std::size_t line = 0; line < letter_lines.size(); ++line) {
        letter += letter_lines[line];
        if (line >= first_answer_line) letter += answers[line - first_answer_line];
        letter += "\r\n";
    }
    return letter;
}

}  // namespace apply_test
