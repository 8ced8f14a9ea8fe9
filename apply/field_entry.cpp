#include "apply/field_entry.h"

namespace apply {

ApplicationAnswers field_entry(Services& s) {
    ApplicationAnswers answers;
    for (std::size_t i = 0; i < field_table.size(); ++i) {
        const FormField& field = field_table[i];
        s.console.set_color(7, 1);
        s.console.locate(field.row, answer_column);
        answers[i] = s.input.read_line("", true, field.masked);
        s.console.set_color(15, 1);
        s.console.locate(field.row, answer_column);
        s.console.write_line(field.masked ? std::string(answers[i].size(), '*') : answers[i]);
    }
    return answers;
}

}  // namespace apply
