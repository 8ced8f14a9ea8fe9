#pragma once

// The job both programs are given: the form's sixteen labels and the answers
// typed into them.

#include <array>
#include <string>
#include <string_view>

namespace bench {

constexpr std::array<std::string_view, 16> labels = {
    "FIRST NAME   :", "LAST NAME    :", "BBS NAME     :", "BBS HOURS    :", "# OF USERS   :", "DAILY CALLS  :",
    "BBS SOFTWARE :", "LOGON NAME   :", "LOGON PW     :", "BBS PHONE    :", "HOME PHONE   :", "ADDRESS      :",
    "CITY, STATE  :", "ZIP          :", "Age          :", "HUB?         :",
};

constexpr std::size_t typed_total = 500;

// Sixteen answers of 31 or 32 characters, 500 in all: letters, digits and
// blanks taken in turn from one text.
inline std::array<std::string, 16> make_answers() {
    constexpr std::string_view source = "Pack my box with five dozen liquor jugs 0123456789 ";
    std::array<std::string, 16> answers;
    std::size_t at = 0;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const std::size_t length = typed_total / answers.size() + (i < typed_total % answers.size() ? 1 : 0);
        for (std::size_t k = 0; k < length; ++k) answers[i] += source[at++ % source.size()];
    }
    return answers;
}

inline const std::array<std::string, 16> answers = make_answers();

}  // namespace bench
