#include "apply/file_name_prompt.h"

#include "apply/colours.h"

namespace apply {
namespace {

// A name the writer would refuse for what it tells before anything is opened
// is reported now, before the answers are typed; the keys typed ahead go
// with it, as at a break, so that none reaches whoever runs next.
void check_name(Services& s, std::string_view name) {
    try {
        s.rt.files().check_name(name);
    } catch (const runtime::RunError&) {
        s.console.discard_keys();
        throw;
    }
}

}  // namespace

std::string file_name_prompt(Services& s) {
    set_color(s.console, colours::plain);
    s.console.clear_screen();
    s.console.write_line("What Should I call the application file (*.APP)");
    set_color(s.console, colours::file_name_brackets);
    s.console.write_line("[            ]");
    s.console.locate(2, 2);
    set_color(s.console, colours::file_name);
    s.input.ask("the file name");
    std::string name = s.input.read_item("", false, true);
    if (name.empty()) {
        s.console.write_line("So you dont want to fill it out?  Your loss.");
        end_program(s.rt, runtime::Outcome::given_up);
    }
    check_name(s, name);
    return name;
}

}  // namespace apply
