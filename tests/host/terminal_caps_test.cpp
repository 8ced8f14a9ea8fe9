#include "host/output/terminal_caps.h"

#include <gtest/gtest.h>

#include "host/input/escape_delay.h"

namespace host {
namespace {

struct CharsetCase {
    const char* term;
    const char* mm_charset;
    const char* locale_name;  // the first non-empty of LC_ALL, LC_CTYPE, LANG
    Charset locale_codeset;   // what the locale in effect says
    Charset charset;
};

// A code-page-437 terminal is known by its TERM, by MM_CHARSET, or by the
// locale's name even where that locale was never generated; otherwise the
// locale in effect decides.
TEST(TerminalCharset, ComesFromTermMmCharsetAndTheLocaleName) {
    const CharsetCase cases[] = {
        {"syncterm", "", "C.UTF-8", Charset::utf8, Charset::cp437},
        {"SyncTERM", "", "en_US.UTF-8", Charset::utf8, Charset::cp437},
        {"ansi-bbs", "", "C.UTF-8", Charset::utf8, Charset::cp437},
        {"ANSI", "", "C", Charset::other, Charset::cp437},
        {"pcansi-25", "", "C.UTF-8", Charset::utf8, Charset::cp437},
        {"ansi.sys", "", "C.UTF-8", Charset::utf8, Charset::cp437},
        {"cp437", "", "C.UTF-8", Charset::utf8, Charset::cp437},
        {"xterm-256color", "CP437", "C.UTF-8", Charset::utf8, Charset::cp437},
        {"xterm-256color", "ibm-437", "", Charset::other, Charset::cp437},
        {"xterm-256color", "", "en_US.IBM437", Charset::other, Charset::cp437},
        {"screen", "", "de_DE.cp437@euro", Charset::other, Charset::cp437},
        {"xterm-256color", "", "C.UTF-8", Charset::utf8, Charset::utf8},
        {"xterm-256color", "UTF-8", "C.UTF-8", Charset::utf8, Charset::utf8},
        {"tmux-256color", "", "C", Charset::other, Charset::other},
        {"linux", "ISO-8859-1", "en_US.ISO-8859-1", Charset::other, Charset::other},
        {"ansi-256color", "", "C.UTF-8", Charset::utf8, Charset::utf8},
        {"xterm", "", "en_US.437x", Charset::utf8, Charset::utf8},
        {"", "", "", Charset::other, Charset::other},
    };
    for (const CharsetCase& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " / " + c.mm_charset + " / " + c.locale_name);
        EXPECT_EQ(terminal_charset(c.term, c.mm_charset, c.locale_name, c.locale_codeset), c.charset);
    }
}

// Without a terminfo entry, the ANSI-BBS terminal still gets cursor
// addressing, colours made bright by bold, the last cell written without a
// scroll, and nothing it would show as text.
TEST(AnsiBbsCaps, DescribeTheTerminal) {
    const TerminalCaps caps = ansi_bbs_caps();
    EXPECT_EQ(format_cap(caps.cup, 24, 79), "\033[25;80H");
    EXPECT_EQ(caps.colors, ColorDepth::eight);
    EXPECT_EQ(caps.rmam, "\033[?7l");
    EXPECT_EQ(caps.smam, "\033[?7h");
    EXPECT_TRUE(caps.bce);
    for (const std::string* absent : {&caps.vpa, &caps.smkx, &caps.smacs, &caps.sync_begin}) {
        EXPECT_EQ(*absent, "");
    }
    EXPECT_EQ(format_cap(caps.cursor_shape, 4), "\033[4 q");
    EXPECT_EQ(caps.keys.at("kend"), "\033[K");
}

TEST(DoorTerminalCaps, AreTheAnsiBbsTerminalsWithDeleteAsDelInTheCharsetAskedFor) {
    for (const Charset charset : {Charset::cp437, Charset::utf8}) {
        const TerminalCaps caps = door_terminal_caps(charset);
        EXPECT_EQ(caps.charset, charset);
        EXPECT_EQ(caps.colors, ColorDepth::eight);
        EXPECT_EQ(caps.smacs, "");
        EXPECT_EQ(caps.keys.at("kend"), "\033[K");
        EXPECT_EQ(caps.keys.at("kdch1"), "\177");
    }
}

// DECSCUSR goes where the type's terminals honour it or drop it, never to
// one whose terminals may print it.
TEST(TakesCursorShape, TheTypesWhoseTerminalsHonourOrDropDecscusr) {
    for (const char* term : {"syncterm", "ANSI-BBS", "ansi", "pcansi-25", "ansi.sys", "cp437", "vt100", "vt102-nsgr",
                             "vt220", "xterm-color", "putty", "putty-256color", "screen", "screen.linux", "tmux"}) {
        EXPECT_TRUE(takes_cursor_shape(term)) << term;
    }
    for (const char* term : {"vt52", "linux", "dumb", "rxvt", "cons25", "sun", "wyse60", "adm3a", ""}) {
        EXPECT_FALSE(takes_cursor_shape(term)) << term;
    }
}

struct DelayCase {
    const char* escdelay;
    bool remote;
    int ms;
};

TEST(EscapeDelay, FromEscdelayElseLongerOverARemoteLogin) {
    const DelayCase cases[] = {
        {nullptr, false, 25}, {nullptr, true, 150}, {"", true, 150},      {"60", false, 60},  {"0", true, 0},
        {"300", true, 300},   {"abc", true, 150},   {"-5", false, 25},    {"12ms", false, 25}, {"99999", false, 10000},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(std::string(c.escdelay != nullptr ? c.escdelay : "(unset)") + (c.remote ? " remote" : ""));
        EXPECT_EQ(escape_delay(c.escdelay, c.remote).count(), c.ms);
    }
}

// A template is filled in only when it takes the numbers given and nothing
// else; one that reads a parameter as a string, or one beyond them, gives nothing.
TEST(TerminalQuestions, IdentityOnAnsiBbsTypesThePaletteWhereTerminfoGivesFewColours) {
    using host::ColorDepth;
    const struct {
        const char* term;
        ColorDepth depth;
        bool described;
        bool identity;
        bool palette;
    } cases[] = {
        {"xterm", ColorDepth::eight, true, false, true},
        {"putty", ColorDepth::eight, true, false, true},
        {"screen", ColorDepth::eight, true, false, true},
        {"rxvt-unicode", ColorDepth::sixteen, true, false, true},
        {"xterm-256color", ColorDepth::palette256, true, false, false},
        {"xterm", ColorDepth::truecolor, true, false, false},  // COLORTERM decides
        {"xterm", ColorDepth::none, true, false, false},       // NO_COLOR decides
        {"vt100", ColorDepth::none, true, false, false},
        {"linux", ColorDepth::eight, true, false, false},
        {"linux-16color", ColorDepth::sixteen, true, false, false},
        {"no-such-type", ColorDepth::sixteen, false, false, false},
        {"ansi", ColorDepth::eight, true, true, false},
        {"pcansi", ColorDepth::eight, true, true, false},
        {"syncterm", ColorDepth::eight, false, true, false},
        {"ANSI-BBS", ColorDepth::eight, false, true, false},
    };
    for (const auto& c : cases) {
        const host::Questions questions = host::terminal_questions(c.term, c.depth, c.described);
        EXPECT_EQ(questions.identity, c.identity) << c.term;
        EXPECT_EQ(questions.palette, c.palette) << c.term << " " << int(c.depth);
    }
}

TEST(FormatCap, FillsNumbersAndRefusesOtherParameters) {
    const struct {
        const char* cap;
        const char* one;  // with the parameter 7
        const char* two;  // with the parameters 7 and 3
    } cases[] = {
        {"\033[%i%p1%d;%p2%dH", "", "\033[8;4H"},
        {"\033[%p1%dC", "\033[7C", "\033[7C"},
        {"\033[%p1%02d%%", "\033[07%", "\033[07%"},
        {"%p1%{2}%*%d%'x'%c", "14x", "14x"},
        {"\033[%?%p1%{1}%-%tl%eh%;", "\033[l", "\033[l"},
        {"\033[%p1%:-3dX", "\033[7  X", "\033[7  X"},
        {"\033[%p1%sC", "", ""},
        {"\033[%p1%lC", "", ""},
        {"\033[%p1%:-10sC", "", ""},
        {"\033[%p1%8.2sC", "", ""},
        {"\033[%p1%#sC", "", ""},
        {"%s", "", ""},
        {"\033[%p2%dC", "", "\033[3C"},
        {"\033[%p9%dC", "", ""},
        {"\033[%p0%dC", "", ""},
        {"\033[%p", "", ""},
        {"\033[%{12", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        EXPECT_EQ(format_cap(c.cap, 7), c.one);
        EXPECT_EQ(format_cap(c.cap, 7, 3), c.two);
    }
}

}  // namespace
}  // namespace host
