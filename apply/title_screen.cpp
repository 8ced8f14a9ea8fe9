#include "apply/title_screen.h"

#include <array>
#include <string>
#include <string_view>

#include "apply/colours.h"
#include "apply/glyphs.h"

namespace apply {
namespace {

struct SpinnerFrame {
    char glyph;
    ColourPair colours;
};

using namespace console::colour;
constexpr std::array<SpinnerFrame, 4> frames{
    {{'|', {yellow, black}}, {'/', {dark_grey, black}}, {'-', {blue, black}}, {'\\', {dark_grey, black}}}};
constexpr std::string_view title = "Quorvane Application";

}  // namespace

void title_screen(console::TextConsole& c) {
    c.clear_screen();
    c.locate(1, 1);
    const std::string rule =
        console::TextConsole::repeat_char(static_cast<std::int16_t>(title.size()), glyph::single_horizontal);
    set_color(c, colours::banner_rule);
    c.write_line(rule);
    set_color(c, colours::banner_title);
    c.write_line(title);
    set_color(c, colours::banner_rule);
    c.write_line(rule);
    for (;;) {
        for (const SpinnerFrame& frame : frames) {
            const std::string glyph(1, frame.glyph);
            c.locate(4, 1);
            set_color(c, frame.colours);
            c.write_text(glyph);
            set_color(c, colours::spinner_text);
            c.write_text(" QUORVANE ");
            set_color(c, frame.colours);
            c.write_line(glyph);
            // The spinner's pace: each frame stays for one display refresh.
            c.show_for_a_refresh();
        }
        if (!c.poll_key().empty()) return;
    }
}

}  // namespace apply
