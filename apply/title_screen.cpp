#include "apply/title_screen.h"

#include <array>
#include <string>
#include <string_view>

#include "apply/glyphs.h"

namespace apply {
namespace {

struct SpinnerFrame {
    char glyph;
    int foreground;
};

constexpr std::array<SpinnerFrame, 4> frames{{{'|', 14}, {'/', 8}, {'-', 1}, {'\\', 8}}};
constexpr std::string_view title = "Quorvane Application";

}  // namespace

void title_screen(console::TextConsole& c) {
    c.clear_screen();
    c.locate(1, 1);
    // The title between two rules of its own width.
    const std::string rule =
        console::TextConsole::repeat_char(static_cast<std::int16_t>(title.size()), glyph::single_horizontal);
    c.set_color(9, 0);
    c.write_line(rule);
    c.set_color(14, 0);
    c.write_line(title);
    c.set_color(9, 0);
    c.write_line(rule);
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
