#include "apply/file_name_prompt.h"

#include "apply/colours.h"

namespace apply {

std::string file_name_prompt(Services& s) {
    set_color(s.console, colours::plain);
    s.console.clear_screen();
    s.console.write_line("What Should I call the application file (*.APP)");
    set_color(s.console, colours::file_name_brackets);
    s.console.write_line("[            ]");
    s.console.locate(2, 2);
    set_color(s.console, colours::file_name);
    std::string name = s.input.read_item("", false, true);
    if (name.empty()) {
        s.console.write_line("So you dont want to fill it out?  Your loss.");
        end_program(s.rt, runtime::Outcome::given_up);
    }
    return name;
}

}  // namespace apply
