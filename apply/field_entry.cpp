#include "apply/field_entry.h"

#include <string>
#include <string_view>

#include "apply/colours.h"

namespace apply {
namespace {

// How standard error's notes name a question: "question 9 (Logon PW)".
std::string question_name(std::size_t index) {
    std::string_view label = field_table[index].letter_label;
    label = label.substr(0, label.find_last_not_of(" :") + 1);
    return "question " + std::to_string(index + 1) + " (" + std::string(label) + ")";
}

}  // namespace

ApplicationAnswers field_entry(Services& s) {
    ApplicationAnswers answers;
    for (std::size_t i = 0; i < field_table.size(); ++i) {
        const FormField& field = field_table[i];
        set_color(s.console, colours::answer_typed);
        s.console.locate(field.row, answer_column);
        s.input.ask(question_name(i), field.masked);
        answers[i] = s.input.read_line("", true, field.masked);
        // What follows reads nothing: each of its states is shown.
        if (i + 1 == field_table.size()) {
            s.console.no_more_reads();
            s.input.note_unread_lines();
        }
        set_color(s.console, colours::form);
        s.console.locate(field.row, answer_column);
        s.console.write_line(field.masked ? std::string(answers[i].size(), '*') : answers[i]);
    }
    return answers;
}

}  // namespace apply
