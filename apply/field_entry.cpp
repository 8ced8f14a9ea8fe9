#include "apply/field_entry.h"

#include "apply/colours.h"

namespace apply {

ApplicationAnswers field_entry(Services& s) {
    ApplicationAnswers answers;
    for (std::size_t i = 0; i < field_table.size(); ++i) {
        const FormField& field = field_table[i];
        set_color(s.console, colours::answer_typed);
        s.console.locate(field.row, answer_column);
        answers[i] = s.input.read_line("", true, field.masked);
        // What follows reads nothing: each of its states is shown.
        if (i + 1 == field_table.size()) s.console.no_more_reads();
        set_color(s.console, colours::form);
        s.console.locate(field.row, answer_column);
        s.console.write_line(field.masked ? std::string(answers[i].size(), '*') : answers[i]);
    }
    return answers;
}

}  // namespace apply
