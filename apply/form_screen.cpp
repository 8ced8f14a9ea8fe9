#include "apply/form_screen.h"

#include <string>
#include <string_view>

#include "apply/colours.h"
#include "apply/field_table.h"
#include "apply/glyphs.h"
#include "apply/numbered_lines.h"

namespace apply {
namespace {

using console::TextConsole;

constexpr std::string_view header_text =
    " Quorvane Application                                  By: Dana Wexler          ";
constexpr std::string_view footer_text =
    " CTRL-BREAK EXIT                                                                ";
static_assert(header_text.size() == console::screen_columns && footer_text.size() == console::screen_columns);

void draw_frame_row(TextConsole& c, int row, int column, int left, int fill, int right, int width) {
    c.locate(row, column);
    c.write_line(TextConsole::char_string(left) + TextConsole::repeat_char(static_cast<std::int16_t>(width),
                                                                          static_cast<std::uint8_t>(fill)) +
                 TextConsole::char_string(right));
}

// Shadow cells one below the other, each written on its own.
void shadow_column(TextConsole& c, int column, int first_row, int last_row) {
    const int step = first_row <= last_row ? 1 : -1;
    for (int row = first_row; row != last_row + step; row += step) {
        c.locate(row, column);
        c.write_line(TextConsole::char_string(glyph::medium_shade));
    }
}

void shadow_run(TextConsole& c, int row, int column, int length) {
    c.locate(row, column);
    c.write_line(TextConsole::repeat_char(static_cast<std::int16_t>(length), glyph::medium_shade));
}

}  // namespace

void draw_box(TextConsole& c, int top_row, int left_column, int interior_width, int interior_rows) {
    draw_frame_row(c, top_row, left_column, glyph::double_top_left, glyph::double_horizontal, glyph::double_top_right,
                   interior_width);
    for (int row = top_row + 1; row <= top_row + interior_rows; ++row) {
        draw_frame_row(c, row, left_column, glyph::double_vertical, ' ', glyph::double_vertical, interior_width);
    }
    draw_frame_row(c, top_row + interior_rows + 1, left_column, glyph::double_bottom_left, glyph::double_horizontal,
                   glyph::double_bottom_right, interior_width);
}

void fill_row(TextConsole& c, runtime::RunTime& rt) {
    // In the program text this subroutine follows error_report_line, so a
    // failure while drawing is reported with that line; afterwards the
    // caller's line holds again.
    const int previous_line = rt.numbered_line();
    rt.set_numbered_line(error_report_line);
    set_color(c, colours::background);
    c.write_line(TextConsole::repeat_char(console::screen_columns, glyph::light_shade));
    rt.set_numbered_line(previous_line);
}

void form_screen(Services& s) {
    TextConsole& c = s.console;
    s.rt.set_numbered_line(form_screen_line);
    c.clear_screen();

    set_color(c, colours::bars);
    c.write_line(header_text);
    for (int row = 2; row <= 22; ++row) fill_row(c, s.rt);
    c.locate(22, 1);
    set_color(c, colours::bars);
    c.write_line(footer_text);

    set_color(c, colours::form);
    draw_box(c, 3, 4, 39, 16);
    set_color(c, colours::upper_advert);
    draw_box(c, 3, 47, 29, 5);
    set_color(c, colours::lower_advert);
    draw_box(c, 11, 47, 29, 8);

    set_color(c, colours::background);
    shadow_column(c, 45, 4, 21);
    shadow_run(c, 21, 5, 40);
    shadow_run(c, 10, 48, 31);
    shadow_column(c, 78, 9, 4);
    shadow_column(c, 78, 12, 20);
    shadow_run(c, 21, 48, 31);

    set_color(c, colours::form);
    for (const FormField& field : field_table) {
        c.locate(field.row, 6);
        c.write_line(field.screen_label);
    }
    set_color(c, colours::upper_advert);
    for (const AdvertText& advert : upper_advert_texts) {
        c.locate(advert.row, 49);
        c.write_line(advert.text);
    }
    set_color(c, colours::lower_advert);
    for (const AdvertText& advert : lower_advert_texts) {
        c.locate(advert.row, 49);
        c.write_line(advert.text);
    }
}

}  // namespace apply
