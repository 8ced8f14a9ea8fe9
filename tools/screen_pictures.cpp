// Pictures of the program for the documentation. Runs the real binary in a
// pseudo-terminal, reads its screen back cell by cell (glyph and PC colours)
// and writes the title screen and the filled-in form as SVG files of the
// 80x25 cells in the CGA palette.
//
//   apply_screen_pictures <directory>   writes title-screen.svg and form.svg

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/pc_colours.h"
#include "console/utf8.h"
#include "e2e/harness.h"
#include "host/output/pc_palette.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

constexpr int rows = 25;
constexpr int columns = 80;
// One cell of the picture; the font size makes the line-drawing glyphs of a
// monospace font span the cell's height, and each glyph is stretched to its width.
constexpr int cell_width = 9;
constexpr int cell_height = 18;
constexpr int font_size = 15;
constexpr int baseline = 14;

constexpr int pc_light_grey = 7;
constexpr int pc_black = 0;

// The answers typed into the form, in the order of its questions.
constexpr std::array<std::string_view, 16> answers{
    "Ann",      "Example",  "Cedar Run BBS", "24 hours",        "120",   "45", "Some BBS 1.0", "SYSOP",
    "secret",   "555-0100", "555-0199",      "1 Main Street", "Springfield, XX", "00000", "42", "Yes"};

// The PC colour that the terminal was told to show: an exact CGA value (the
// program's truecolor output) or one of the sixteen ANSI colours.
int pc_color(const e2e::Color& color, int default_color) {
    if (color.is_default) return default_color;
    if (color.indexed) {
        const int i = color.index;
        if (i < 0 || i > 15) throw std::runtime_error("colour outside the sixteen: " + e2e::describe(color));
        return console::ansi_colour(i);
    }
    const std::uint32_t value = std::uint32_t{color.red} << 16 | std::uint32_t{color.green} << 8 | color.blue;
    for (int pc = 0; pc < 16; ++pc) {
        if (host::cga_palette[pc] == value) return pc;
    }
    throw std::runtime_error("not a PC colour: " + e2e::describe(color));
}

std::string hex(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb);
    return text;
}

void put_escaped(std::string& out, char32_t ch) {
    switch (ch) {
        case U'&': out += "&amp;"; break;
        case U'<': out += "&lt;"; break;
        case U'>': out += "&gt;"; break;
        default: console::append_utf8(out, ch); break;
    }
}

struct PcCell {
    char32_t glyph;
    int fg;
    int bg;
};

PcCell pc_cell(const e2e::VtScreen& screen, int row, int column) {
    const e2e::Cell cell = screen.cell(row, column);
    PcCell pc{cell.ch == 0 ? U' ' : cell.ch, pc_color(cell.fg, pc_light_grey), pc_color(cell.bg, pc_black)};
    if (cell.reverse) std::swap(pc.fg, pc.bg);
    return pc;
}

// The screen as SVG: a run of background rectangles per row, then each
// non-blank glyph in its own cell; the cursor when it is shown.
std::string svg_of(const e2e::VtScreen& screen, std::string_view title) {
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(columns * cell_width) +
           "\" height=\"" + std::to_string(rows * cell_height) + "\" viewBox=\"0 0 " +
           std::to_string(columns * cell_width) + " " + std::to_string(rows * cell_height) + "\">\n";
    out += "<title>" + std::string(title) + "</title>\n<style>\n";
    // Cells meet without antialiased seams at any scale.
    out += "rect{shape-rendering:crispEdges}\n";
    for (int pc = 0; pc < 16; ++pc) {
        out += ".f" + std::to_string(pc) + "{fill:" + hex(host::cga_palette[pc]) + "}\n";
    }
    out += "text{font-family:'DejaVu Sans Mono','Liberation Mono',Consolas,monospace;font-size:" +
           std::to_string(font_size) + "px;white-space:pre}\n</style>\n";

    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns;) {
            const int bg = pc_cell(screen, row, column).bg;
            int end = column + 1;
            while (end <= columns && pc_cell(screen, row, end).bg == bg) ++end;
            out += "<rect x=\"" + std::to_string((column - 1) * cell_width) + "\" y=\"" +
                   std::to_string((row - 1) * cell_height) + "\" width=\"" + std::to_string((end - column) * cell_width) +
                   "\" height=\"" + std::to_string(cell_height) + "\" class=\"f" + std::to_string(bg) + "\"/>\n";
            column = end;
        }
    }
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const PcCell cell = pc_cell(screen, row, column);
            if (cell.glyph == U' ' || cell.glyph == 0xA0) continue;
            out += "<text x=\"" + std::to_string((column - 1) * cell_width) + "\" y=\"" +
                   std::to_string((row - 1) * cell_height + baseline) + "\" textLength=\"" +
                   std::to_string(cell_width) + "\" lengthAdjust=\"spacingAndGlyphs\" class=\"f" +
                   std::to_string(cell.fg) + "\">";
            put_escaped(out, cell.glyph);
            out += "</text>\n";
        }
    }
    if (screen.cursor_visible()) {
        // libvterm's shapes: 2 underline (overwrite), else the lower half (insert).
        const int row = screen.cursor_row();
        const int column = screen.cursor_column();
        const int height = screen.cursor_shape() == 2 ? 2 : cell_height / 2;
        out += "<rect x=\"" + std::to_string((column - 1) * cell_width) + "\" y=\"" +
               std::to_string(row * cell_height - height) + "\" width=\"" + std::to_string(cell_width) +
               "\" height=\"" + std::to_string(height) + "\" class=\"f" +
               std::to_string(pc_cell(screen, row, column).fg) + "\"/>\n";
    }
    out += "</svg>\n";
    return out;
}

void write_picture(const e2e::VtScreen& screen, const fs::path& path, std::string_view title) {
    std::ofstream file(path, std::ios::binary);
    file << svg_of(screen, title);
    if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
    std::printf("%s\n", path.c_str());
}

void expect(bool held, std::string_view what, e2e::Session& session) {
    if (!held) throw std::runtime_error(std::string(what) + "; the screen:\n" + session.screen().text());
}

std::string text_at(const e2e::VtScreen& screen, int row, int column, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) console::append_utf8(text, pc_cell(screen, row, column + static_cast<int>(i)).glyph);
    return text;
}

void make_pictures(const fs::path& directory) {
    e2e::Options options;
    options.environment.push_back("COLORTERM=truecolor");
    e2e::Session session(options);
    const e2e::VtScreen& screen = session.screen();

    // The title screen with the spinner's first frame.
    expect(session.wait_until([&] { return screen.cell(4, 1).ch == U'|' && screen.cell(4, 12).ch == U'|'; }),
           "no title screen", session);
    write_picture(screen, directory / "title-screen.svg", "apply: title screen");

    session.send(" ");
    expect(session.wait_for_text("What Should I call the application file"), "no file-name prompt", session);
    session.send("cedar.app\r");
    expect(session.wait_for_text("CTRL-BREAK EXIT"), "no form", session);

    // Fifteen answers entered and the sixteenth being typed.
    for (std::size_t i = 0; i + 1 < answers.size(); ++i) session.send(std::string(answers[i]) + "\r");
    session.send(answers.back());
    const std::string last(answers.back());
    expect(session.wait_until([&] {
               return text_at(screen, 19, 21, last.size()) == last && screen.cursor_visible() &&
                      screen.cursor_row() == 19 && screen.cursor_column() == 21 + static_cast<int>(last.size());
           }),
           "the answers did not arrive", session);
    write_picture(screen, directory / "form.svg", "apply: the form filled in");

    session.send("\r");
    const std::optional<e2e::Ending> ending = session.wait_exit();
    expect(ending && ending->exited(0), "the run did not end with status 0", session);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    const fs::path directory = fs::absolute(argv[1]);
    try {
        // The run writes its letter into the working directory: a scratch one.
        const testing_support::TemporaryFolder scratch;
        make_pictures(directory);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "apply_screen_pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
