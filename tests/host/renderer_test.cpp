// The renderer in-process: a model change in, the bytes out, held against
// what a terminal emulator shows after them.

#include <gtest/gtest.h>

#include <functional>

#include "console/cp437.h"
#include "console/pc_colours.h"
#include "host/output/renderer.h"
#include "support/vt_screen.h"

namespace {

using console::CursorShape;
using host::ColorDepth;
using console::Frame;
using host::Renderer;
using host::TerminalCaps;
using testing_support::Cell;
using testing_support::indexed;
using testing_support::VtScreen;

bool blank(std::uint8_t glyph) { return glyph == 0 || glyph == ' ' || glyph == 255; }

// As the console writes: in its colour, which it keeps.
void write_text(Frame& f, int row, int column, std::string_view text, std::uint8_t attribute) {
    for (const char ch : text) f.at(row, column++) = {static_cast<std::uint8_t>(ch), attribute};
    f.colour = attribute;
}

void fill(Frame& f, std::uint8_t glyph, std::uint8_t attribute) {
    for (auto& cell : f.cells) cell = {glyph, attribute};
    f.colour = attribute;
}

// Every cell of `frame` as the emulator should show it on a terminal of `depth`.
void expect_shows(const VtScreen& v, const Frame& frame, ColorDepth depth, int rows = 25, int columns = 80) {
    int faults = 0;
    for (int row = 1; row <= rows && faults < 5; ++row) {
        for (int column = 1; column <= columns && faults < 5; ++column) {
            const console::ScreenCell want = frame.at(row, column);
            const Cell got = v.cell(row, column);
            const int fg = console::foreground_of(want.attribute);
            const int bg = console::background_of(want.attribute);
            const char32_t ch = blank(want.glyph) ? U' ' : console::cp437_to_unicode(want.glyph);
            bool ok = got.ch == ch && got.bg == indexed(console::ansi_colour(bg));
            if (!blank(want.glyph)) {
                if (depth == ColorDepth::eight) {
                    ok = ok && got.fg == indexed(console::ansi_colour(fg & 7)) && got.bold == (fg >= 8);
                } else {
                    ok = ok && got.fg == indexed(console::ansi_colour(fg));
                }
                ok = ok && got.blink == console::blinks(want.attribute);
            }
            if (!ok) {
                ++faults;
                ADD_FAILURE() << "cell " << row << "," << column << ": wanted glyph " << int(want.glyph) << " attr "
                              << int(want.attribute) << ", shows U+" << std::hex << int(got.ch) << std::dec
                              << " fg " << describe(got.fg) << " bg " << describe(got.bg) << (got.bold ? " bold" : "");
            }
        }
    }
}

struct Change {
    const char* name;
    std::function<void(TerminalCaps&)> caps;
    std::function<void(Frame&)> before;
    std::function<void(Frame&)> after;
    std::size_t most_bytes;
};

const auto xterm = [](TerminalCaps&) {};
const auto no_bce = [](TerminalCaps& c) { c.bce = false; };
const auto eight_colours = [](TerminalCaps& c) { c.colors = ColorDepth::eight; };
const auto title = [](Frame& f) {
    fill(f, ' ', 0x07);
    write_text(f, 1, 1, std::string(20, '\xC4'), 0x09);
    write_text(f, 2, 1, "Quorvane Application", 0x0E);
    write_text(f, 3, 1, std::string(20, '\xC4'), 0x09);
    write_text(f, 4, 1, "| QUORVANE |", 0x04);
};

const Change changes[] = {
    {"one glyph", xterm, title, [](Frame& f) { f.at(12, 40) = {'x', 0x07}; }, 20},
    {"one glyph in new colours", xterm, title, [](Frame& f) { f.at(12, 40) = {'x', 0x1E}; }, 30},
    {"spinner frame", xterm, title,
     [](Frame& f) {
         f.at(4, 1) = {'/', 0x08};
         f.at(4, 12) = {'/', 0x08};
     },
     25},
    {"bottom right cell", xterm, title, [](Frame& f) { f.at(25, 80) = {'#', 0x4F}; }, 30},
    {"bottom row full", xterm, title, [](Frame& f) { write_text(f, 25, 1, std::string(80, '\xB0'), 0x71); }, 300},
    {"two cells with a short gap", xterm, title,
     [](Frame& f) {
         f.at(2, 1) = {'q', 0x0E};
         f.at(2, 4) = {'r', 0x0E};
     },
     20},
    {"cells on several rows", xterm, title,
     [](Frame& f) {
         f.at(5, 70) = {'a', 0x07};
         f.at(9, 3) = {'b', 0x07};
         f.at(20, 79) = {'c', 0x07};
     },
     40},
    {"coloured blanks", xterm, title, [](Frame& f) { write_text(f, 10, 5, std::string(60, ' '), 0x40); }, 30},
    {"coloured blanks without bce", no_bce, title, [](Frame& f) { write_text(f, 10, 5, std::string(60, ' '), 0x40); },
     80},
    {"whole screen shaded", xterm, title, [](Frame& f) { fill(f, 0xB0, 0x17); }, 7000},
    {"whole screen cleared blue", xterm, title, [](Frame& f) { fill(f, ' ', 0x1F); }, 400},
    {"whole screen cleared blue without bce", no_bce, title, [](Frame& f) { fill(f, ' ', 0x1F); }, 2500},
    {"blinking", xterm, title, [](Frame& f) { write_text(f, 6, 1, "blink", 0x8C); }, 30},
    {"control-code glyphs", xterm, title, [](Frame& f) { write_text(f, 7, 1, "\x01\x02\x03\x7F\x1B\x0D", 0x07); }, 40},
    {"bright on eight colours", eight_colours, title, [](Frame& f) { write_text(f, 8, 1, "AbC", 0x0F); }, 30},
    {"dim after bright on eight colours", eight_colours, title, [](Frame& f) { write_text(f, 2, 1, "Q", 0x06); }, 30},
    {"a frame drawn", xterm, title,
     [](Frame& f) {
         write_text(f, 5, 10, "\xC9" + std::string(30, '\xCD') + "\xBB", 0x1F);
         for (int row = 6; row < 15; ++row) {
             write_text(f, row, 10, "\xBA" + std::string(30, ' ') + "\xBA", 0x1F);
         }
         write_text(f, 15, 10, "\xC8" + std::string(30, '\xCD') + "\xBC", 0x1F);
     },
     1200},
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class RendererChange : public ::testing::TestWithParam<Change> {};

TEST_P(RendererChange, ShowsTheFrameWithFewBytes) {
    const Change& c = GetParam();
    TerminalCaps caps;
    c.caps(caps);
    Renderer renderer(caps, 25, 80);
    VtScreen v(25, 80);
    Frame frame;
    c.before(frame);
    v.write(renderer.render(frame));
    expect_shows(v, frame, caps.colors);
    c.after(frame);
    const std::string bytes = renderer.render(frame);
    v.write(bytes);
    expect_shows(v, frame, caps.colors);
    EXPECT_LE(bytes.size(), c.most_bytes);
    EXPECT_EQ(v.scrolled_lines(), 0);
    // Nothing changed: nothing sent.
    EXPECT_EQ(renderer.render(frame), "");
}

INSTANTIATE_TEST_SUITE_P(Table, RendererChange, ::testing::ValuesIn(changes), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (ch == ' ' || ch == '-') ch = '_';
    }
    return name;
});

TEST(Renderer, FirstFrameClearsWhatWasOnTheTerminal) {
    Renderer renderer(TerminalCaps{}, 25, 80);
    VtScreen v(25, 80);
    v.write("old shell output\r\nmore");
    Frame frame;
    title(frame);
    v.write(renderer.render(frame));
    expect_shows(v, frame, ColorDepth::sixteen);
}

TEST(Renderer, BigFramesAreSynchronizedSmallOnesAreNot) {
    Renderer renderer(TerminalCaps{}, 25, 80);
    Frame frame;
    title(frame);
    const std::string first = renderer.render(frame);
    EXPECT_TRUE(first.starts_with("\033[?2026h")) << first.substr(0, 20);
    EXPECT_TRUE(first.ends_with("\033[?2026l"));
    frame.at(4, 1) = {'/', 0x08};
    EXPECT_EQ(renderer.render(frame).find("\033[?2026"), std::string::npos);
}

TEST(Renderer, CursorShapesAndColumn81) {
    Renderer renderer(TerminalCaps{}, 25, 80);
    VtScreen v(25, 80);
    Frame frame;
    title(frame);
    v.write(renderer.render(frame));
    EXPECT_FALSE(v.cursor_visible());

    frame.cursor = {7, 21};
    frame.cursor_visible = true;
    frame.cursor_shape = CursorShape::underline;
    v.write(renderer.render(frame));
    EXPECT_TRUE(v.cursor_visible());
    EXPECT_EQ(v.cursor_shape(), 2);  // underline
    EXPECT_FALSE(v.cursor_blink());
    EXPECT_EQ(v.cursor_row(), 7);
    EXPECT_EQ(v.cursor_column(), 21);

    frame.cursor_shape = CursorShape::half_block;
    frame.cursor = {9, 81};
    v.write(renderer.render(frame));
    EXPECT_EQ(v.cursor_shape(), 1);  // block
    EXPECT_EQ(v.cursor_row(), 9);
    EXPECT_EQ(v.cursor_column(), 80);

    frame.cursor_visible = false;
    v.write(renderer.render(frame));
    EXPECT_FALSE(v.cursor_visible());
}

// Told which cells changed, the renderer looks at those alone and writes
// the same bytes as when it compares every cell.
TEST(Renderer, TheCellsChangedAloneGiveTheSameBytes) {
    Renderer whole(TerminalCaps{}, 25, 80);
    Renderer told(TerminalCaps{}, 25, 80);
    Frame frame;
    title(frame);
    console::CellSet changed;
    changed.set();
    EXPECT_EQ(told.render(frame, &changed), whole.render(frame));
    const auto change = [&](int row, int column, std::string_view text, std::uint8_t attribute) {
        for (std::size_t i = 0; i < text.size(); ++i) changed.set(static_cast<std::size_t>(Frame::index(row, column + static_cast<int>(i))));
        write_text(frame, row, column, text, attribute);
    };
    changed.reset();
    change(4, 1, "/", 0x08);
    change(4, 12, "/", 0x08);
    EXPECT_EQ(told.render(frame, &changed), whole.render(frame));
    changed.reset();
    change(7, 21, "answer", 0x17);
    change(25, 75, "end", 0x70);
    change(7, 79, "  ", 0x17);
    frame.cursor = {8, 1};
    frame.cursor_visible = true;
    EXPECT_EQ(told.render(frame, &changed), whole.render(frame));
}

// A visible cursor that drawing carries over other cells is hidden first
// and shown after, unless the terminal says it synchronizes output; one that
// the cells drawn leave where it is to be (an echo) costs nothing more.
TEST(Renderer, AVisibleCursorIsHiddenWhileDrawingCarriesItAway) {
    for (const bool synchronized : {false, true}) {
        TerminalCaps caps;
        caps.synchronized = synchronized;
        Renderer renderer(caps, 25, 80);
        Frame frame;
        frame.cursor = {2, 2};
        frame.cursor_visible = true;
        renderer.render(frame);
        write_text(frame, 2, 2, "a", 7);
        frame.cursor = {2, 3};
        EXPECT_EQ(renderer.render(frame), "a") << "an echo";
        write_text(frame, 2, 3, "bc", 7);
        write_text(frame, 3, 1, "d", 7);
        const std::string rewrite = renderer.render(frame);
        if (synchronized) {
            EXPECT_TRUE(rewrite.starts_with(caps.sync_begin) && rewrite.ends_with(caps.sync_end)) << rewrite;
            EXPECT_EQ(rewrite.find(caps.civis), std::string::npos) << rewrite;
        } else {
            EXPECT_TRUE(rewrite.starts_with(caps.civis)) << rewrite;
            EXPECT_NE(rewrite.find(caps.cnorm), std::string::npos) << rewrite;
        }
        frame.cursor = {2, 9};
        EXPECT_EQ(renderer.render(frame).find(caps.civis), std::string::npos) << "a move alone";
    }
}

TEST(Renderer, ReleaseShowsTheCursorOnItsCellAndGivesTheModesBack) {
    Renderer renderer(TerminalCaps{}, 25, 80);
    VtScreen v(25, 80);
    Frame frame;
    title(frame);
    frame.cursor_visible = true;
    frame.cursor_shape = CursorShape::half_block;
    v.write(renderer.render(frame));
    frame.cursor_visible = false;
    frame.cursor = {23, 81};
    const std::string bytes = renderer.release(frame) + renderer.restore_bytes();
    v.write(bytes);
    EXPECT_TRUE(v.cursor_visible());
    EXPECT_EQ(v.cursor_row(), 23);
    EXPECT_EQ(v.cursor_column(), 80);
    EXPECT_NE(bytes.find("\033[0 q"), std::string::npos) << "shape not given back";
    EXPECT_NE(bytes.find("\033[?7h"), std::string::npos) << "autowrap not given back";
    expect_shows(v, frame, ColorDepth::sixteen);
    // What comes next writes plainly from the cursor and may wrap.
    v.write("after");
    EXPECT_TRUE(v.cell(23, 80).fg.is_default);
}

// Row 26 is the terminal's next line: on 25 rows a new line below the last
// one (the screen moves up as it is), on a taller terminal the row itself.
TEST(Renderer, ReleaseBelowTheLastRowGoesToTheNextLine) {
    for (const int rows : {25, 30}) {
        Renderer renderer(TerminalCaps{}, rows, 80);
        VtScreen v(rows, 80);
        Frame frame;
        title(frame);
        write_text(frame, 25, 1, "bottom row", 0x1F);
        v.write(renderer.render(frame));
        frame.cursor = {26, 1};
        v.write(renderer.release(frame) + renderer.restore_bytes());
        EXPECT_EQ(v.cursor_row(), 26 - v.scrolled_lines()) << rows;
        EXPECT_EQ(v.cursor_column(), 1) << rows;
        EXPECT_EQ(v.scrolled_lines(), rows == 25 ? 1 : 0) << rows;
        EXPECT_EQ(v.row_text(25 - v.scrolled_lines()), "bottom row") << rows;
        // The new line is in the terminal's own colours.
        EXPECT_TRUE(v.cell(v.cursor_row(), 1).bg.is_default) << rows;
    }
}

TEST(Renderer, LineDrawingSetAndAsciiWhereTheLocaleIsNeither) {
    TerminalCaps caps;
    caps.charset = host::Charset::other;
    Renderer renderer(caps, 25, 80);
    VtScreen v(25, 80);
    Frame frame;
    fill(frame, ' ', 0x07);
    write_text(frame, 1, 1, "\xC9\xCD\xBB\xBA\xB1 \x82", 0x07);
    v.write(renderer.render(frame));
    EXPECT_EQ(v.row_text(1), "┌─┐│▒ e");
}

TEST(Renderer, Cp437TerminalGetsRawBytes) {
    TerminalCaps caps;
    caps.charset = host::Charset::cp437;
    Renderer renderer(caps, 25, 80);
    Frame frame;
    title(frame);
    write_text(frame, 6, 1, "\x01\x82\xB0", 0x07);
    const std::string bytes = renderer.render(frame);
    EXPECT_NE(bytes.find(std::string(20, '\xC4')), std::string::npos);
    EXPECT_NE(bytes.find("\x82\xB0"), std::string::npos);
    // A control code would act, not show: it never goes out raw.
    EXPECT_EQ(bytes.find('\x01'), std::string::npos);
}

TEST(Renderer, SmallTerminalShowsWhatFitsAndANoticeWhileAGlyphOrTheCursorIsOnACellItLacks) {
    Renderer renderer(TerminalCaps{}, 20, 60);
    VtScreen v(20, 60);
    Frame frame;
    title(frame);
    write_text(frame, 19, 1, "row nineteen", 0x07);
    write_text(frame, 20, 1, "row twenty", 0x07);
    // Blanks, in any colour, need not be seen.
    write_text(frame, 22, 1, std::string(80, ' '), 0x1F);
    write_text(frame, 3, 61, std::string(20, ' '), 0x1F);
    v.write(renderer.render(frame));
    EXPECT_EQ(v.row_text(2), "Quorvane Application");
    EXPECT_EQ(v.row_text(19), "row nineteen");
    EXPECT_EQ(v.row_text(20), "row twenty");

    const std::string notice = "Terminal too small: 80x25 needed, now 60x20";
    const struct {
        const char* what;
        std::function<void(Frame&)> change;
    } hidden[] = {
        {"a glyph below", [](Frame& f) { write_text(f, 25, 1, "1       2", 0x07); }},
        {"a glyph to the right", [](Frame& f) { write_text(f, 3, 70, "x", 0x07); }},
        {"the cursor below", [](Frame& f) { f.cursor_visible = true; f.cursor = {21, 1}; }},
    };
    for (const auto& h : hidden) {
        Frame changed = frame;
        h.change(changed);
        v.write(renderer.render(changed));
        EXPECT_EQ(v.row_text(20), notice) << h.what;
        EXPECT_EQ(v.row_text(19), "row nineteen") << h.what;
        v.write(renderer.render(frame));
        EXPECT_EQ(v.row_text(20), "row twenty") << h.what;
    }
    EXPECT_EQ(v.scrolled_lines(), 0);

    renderer.resize(25, 80);
    v.resize(25, 80);
    v.write(renderer.render(frame));
    expect_shows(v, frame, ColorDepth::sixteen);
}

// A door's warning stands over the last row while the frame goes on
// changing beneath it; taken away, the frame's own cells come back.
TEST(Renderer, AnOverlayStandsOverTheLastRowAndTheFrameComesBackAfterIt) {
    Renderer renderer(TerminalCaps{}, 25, 80);
    VtScreen v(25, 80);
    Frame frame;
    title(frame);
    write_text(frame, 25, 1, "the last row", 0x1E);
    v.write(renderer.render(frame));
    const std::string warning = "No key for 4 minutes: this door closes in 60 seconds.";
    renderer.set_overlay(warning);
    v.write(renderer.render(frame));
    EXPECT_EQ(v.row_text(25), warning);
    EXPECT_EQ(v.cell(25, 1).bg, indexed(console::ansi_colour(console::colour::red)));
    write_text(frame, 4, 1, "/ QUORVANE /", 0x08);
    write_text(frame, 25, 1, "changed under", 0x1E);
    v.write(renderer.render(frame));
    EXPECT_EQ(v.row_text(4), "/ QUORVANE /");
    EXPECT_EQ(v.row_text(25), warning);
    renderer.set_overlay({});
    v.write(renderer.render(frame));
    expect_shows(v, frame, ColorDepth::sixteen);
    EXPECT_EQ(v.scrolled_lines(), 0);
}

// Doorway mode goes on with the next frame and again after a reset of the
// screen, off with the restore bytes; no frame of any glyph, colour or
// charset holds a NUL, which the mode would take as a literal glyph's start.
TEST(Renderer, DoorwayModeGoesOnWithAFrameOffWithTheRestoreBytesAndNoFrameHoldsANul) {
    const std::string on = "\033[=255h";
    for (const host::Charset charset : {host::Charset::cp437, host::Charset::utf8, host::Charset::other}) {
        TerminalCaps caps = host::ansi_bbs_caps();
        caps.charset = charset;
        Renderer renderer(caps, 25, 80);
        EXPECT_EQ(renderer.restore_bytes().find("\033[=255l"), std::string::npos);
        Frame frame;
        title(frame);
        EXPECT_EQ(renderer.render(frame).find(on), std::string::npos);
        renderer.set_doorway();
        EXPECT_NE(renderer.restore_bytes().find("\033[=255l"), std::string::npos);
        std::string bytes;
        for (int i = 0; i < 25 * 80; ++i) {
            frame.cells[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i % 256),
                                                        static_cast<std::uint8_t>(i * 7 % 256)};
        }
        bytes += renderer.render(frame);
        EXPECT_EQ(bytes.find(on), 0u);
        frame.cursor_visible = true;
        bytes += renderer.render(frame);
        renderer.invalidate();
        bytes += renderer.render(frame) + renderer.release(frame) + renderer.restore_bytes();
        EXPECT_EQ(bytes.find('\0'), std::string::npos) << int(charset);
        std::size_t switched = 0;
        for (std::size_t at = bytes.find(on); at != std::string::npos; at = bytes.find(on, at + 1)) ++switched;
        EXPECT_EQ(switched, 2u);
    }
}

}  // namespace
