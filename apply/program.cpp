#include "apply/program.h"

#include <algorithm>
#include <string>

#include "apply/application_writer.h"
#include "apply/colours.h"
#include "apply/field_entry.h"
#include "apply/file_name_prompt.h"
#include "apply/form_screen.h"
#include "apply/numbered_lines.h"
#include "apply/title_screen.h"
#include "runtime/failure_line.h"
#include "runtime/findable_name.h"

namespace apply {
namespace {

// Why no letter was written, when the user gave it up.
std::string given_up_line(const runtime::RunTime& rt) {
    return rt.outcome_code() == runtime::break_code ? "apply: break: no letter written"
                                                    : "apply: empty file name: no letter written";
}

// What standard error is told of a run that wrote no letter: a failure in
// words, also on the screen once it is given back; a run given up only where
// the screen is not seen.
void tell_no_letter(Services& s, runtime::Outcome outcome) {
    if (outcome == runtime::Outcome::failed) {
        s.rt.system().write_standard_error(
            runtime::failure_line(s.rt.outcome_code(), s.rt.outcome_failure(), s.rt.file_system()));
    } else if (outcome == runtime::Outcome::given_up && s.rt.redirection().error) {
        s.rt.system().write_standard_error(given_up_line(s.rt));
    }
}

}  // namespace

void error_report(Services& s) {
    s.rt.set_numbered_line(error_report_line);
    set_color(s.console, colours::error_report);
    s.console.write_line("An error has occured, Abnormal program termination.");
    set_color(s.console, colours::error_report);
    s.console.write_text("Please give this number to the author:");
    set_color(s.console, colours::error_number);
    s.console.write_number(static_cast<std::int16_t>(runtime::code_number(s.rt.current_error())));
    set_color(s.console, colours::plain);
    end_program(s.rt, runtime::Outcome::failed);
}

int run_program(Services& s) {
    std::string file_name;
    const runtime::Outcome outcome = s.rt.run([&s, &file_name] {
        s.rt.install_error_trap([&s] { error_report(s); });
        title_screen(s.console);
        file_name = file_name_prompt(s);
        form_screen(s);
        const ApplicationAnswers answers = field_entry(s);
        application_writer(s, file_name, answers);
    });
    tell_no_letter(s, outcome);
    // On the screen, once it is given back: where the letter went.
    if (outcome == runtime::Outcome::done && !s.rt.redirection().error) {
        s.rt.system().write_standard_error("apply: letter written to " +
                                           runtime::findable_name(file_name, s.rt.file_system()));
    }
    return static_cast<int>(outcome);
}

int run_cut_off(Services& s) {
    s.rt.write_input_notes();
    tell_no_letter(s, s.rt.outcome());
    return static_cast<int>(std::max(s.rt.outcome(), runtime::Outcome::given_up));
}

}  // namespace apply
