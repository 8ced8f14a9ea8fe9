#include "apply/title_screen.h"

#include <array>

namespace apply {
namespace {

struct SpinnerFrame {
    char glyph;
    int foreground;
};

constexpr std::array<SpinnerFrame, 4> frames{{{'|', 14}, {'/', 8}, {'-', 1}, {'\\', 8}}};

}  // namespace

void title_screen(console::TextConsole& c) {
    c.clear_screen();
    c.locate(1, 1);
    c.set_color(9, 0);
    c.write_line(console::TextConsole::repeat_char(20, 196));
    c.set_color(14, 0);
    c.write_line("Quorvane Application");
    c.set_color(9, 0);
    c.write_line(console::TextConsole::repeat_char(20, 196));
    for (;;) {
        for (const SpinnerFrame& frame : frames) {
            const std::string glyph(1, frame.glyph);
            c.locate(4, 1);
            c.set_color(frame.foreground, 0);
            c.write_text(glyph);
            c.set_color(4, 0);
            c.write_text(" QUORVANE ");
            c.set_color(frame.foreground, 0);
            c.write_line(glyph);
        }
        if (!c.poll_key().empty()) return;
    }
}

}  // namespace apply
