#pragma once

#include <array>
#include <string_view>

namespace apply {

// One question of the form.
struct FormField {
    int row;                        // screen row of the label and of the answer
    std::string_view screen_label;  // 14 characters, drawn at column 6
    std::string_view letter_label;  // 21 characters, in front of the answer in the letter
    bool masked = false;            // the answer is echoed as '*' on screen
};

// Every answer starts in this column of its row.
constexpr int answer_column = 21;

// The sixteen questions, in the order of entry and of the letter's lines.
using FieldTable = std::array<FormField, 16>;
extern const FieldTable field_table;

// A fixed text of the advert panel, written at column 49 of its row.
struct AdvertText {
    int row;
    std::string_view text;
};

extern const std::array<AdvertText, 5> upper_advert_texts;
extern const std::array<AdvertText, 8> lower_advert_texts;

// The network's dial-up lines shown on rows 14 and 15: two blanks, the area
// code in parentheses, two blanks, the number, a blank and the modem speed.
constexpr std::string_view first_dial_up_line = "  (555)  555-0142 14.4";
constexpr std::string_view second_dial_up_line = "  (555)  555-0187 2400";
static_assert(first_dial_up_line.size() == 22 && second_dial_up_line.size() == 22);

}  // namespace apply
