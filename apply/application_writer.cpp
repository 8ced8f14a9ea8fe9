#include "apply/application_writer.h"

#include <array>
#include <string_view>

#include "apply/colours.h"
#include "apply/form_screen.h"

namespace apply {
namespace {

constexpr int letter_file = 1;

constexpr std::array<std::string_view, 5> status_texts{
    "Opening File       ", "Writing Application", "Closing File       ", "FINISHED!          ",
    "Thanks for applying"};

constexpr std::array<std::string_view, 4> letter_opening{
    "Dear Coordinator:", "", "Here is my Application to Brackwen.", ""};

}  // namespace

void application_writer(Services& s, const std::string& file_name, const ApplicationAnswers& answers) {
    console::TextConsole& c = s.console;
    runtime::FileTable& files = s.rt.files();

    c.locate(8, 25);
    set_color(c, colours::status_box);
    draw_box(c, 8, 25, 27, 1);
    for (const std::string_view text : status_texts) {
        c.locate(9, 27);
        c.write_line(text);
        c.locate(9, 41);
    }

    files.open_output(file_name, letter_file);
    for (const std::string_view line : letter_opening) files.file_write_line(letter_file, line);
    for (std::size_t i = 0; i < field_table.size(); ++i) {
        files.file_write_text(letter_file, field_table[i].letter_label);
        files.file_write_line(letter_file, answers[i]);
    }

    c.locate(9, 27);
    c.write_line("Finished Application");
    files.close_all_files();

    set_color(c, colours::plain);
    c.clear_screen();
    c.locate(23, 1);
    end_program(s.rt, runtime::Outcome::done);
}

}  // namespace apply
