#include "apply/file_name_prompt.h"

namespace apply {

std::string file_name_prompt(Services& s) {
    s.console.set_color(7, 0);
    s.console.clear_screen();
    s.console.write_line("What Should I call the application file (*.APP)");
    s.console.set_color(14, 0);
    s.console.write_line("[            ]");
    s.console.locate(2, 2);
    s.console.set_color(15, 0);
    std::string name = s.input.read_item("", false, true);
    if (name.empty()) {
        s.console.write_line("So you dont want to fill it out?  Your loss.");
        end_program(s.rt, runtime::Outcome::given_up);
    }
    return name;
}

}  // namespace apply
