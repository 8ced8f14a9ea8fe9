// Terminals as a sysop reaches the program: a code-page-437 BBS terminal
// whatever the host's locale, keys split over a slow link, Enter as telnet
// sends it, and NO_COLOR.

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <thread>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

Options with(std::string term, std::vector<std::string> environment) {
    Options options;
    options.term = std::move(term);
    options.environment = std::move(environment);
    return options;
}

// The first `width` characters of a field's answer.
std::string answer(Session& s, int row, int width) {
    return s.screen().span(row, answer_column, answer_column + width - 1);
}

// The form's top rows as code page 437 has them: shading and a double frame.
const std::string cp437_frame = "\xC9" + std::string(39, '\xCD') + "\xBB";
const std::string utf8_frame = "░░░╔" + times("═", 39) + "╗";

struct Cp437Case {
    const char* what;
    const char* term;
    std::vector<std::string> environment;
    const char* locale = "C.UTF-8";
};

void PrintTo(const Cp437Case& c, std::ostream* out) {
    *out << "TERM=" << c.term << " LC_ALL=" << c.locale;
    for (const std::string& entry : c.environment) *out << " " << entry;
}

class Cp437Terminal : public ::testing::TestWithParam<Cp437Case> {};

// In a UTF-8 locale the form still goes out as code-page-437 bytes, and typed
// code-page-437 bytes are taken as such.
TEST_P(Cp437Terminal, GetsAndSendsCodePage437) {
    TemporaryFolder directory;
    Options options = with(GetParam().term, GetParam().environment);
    options.locale = GetParam().locale;
    Session s(options);
    ASSERT_TRUE(reach_form(s, "x.app")) << s.screen().text();
    EXPECT_NE(s.output().find(cp437_frame), std::string::npos) << "no code-page-437 frame";
    EXPECT_EQ(s.output().find("\xE2\x95"), std::string::npos) << "UTF-8 box characters went out";
    EXPECT_NE(s.output().find("\033[?7l"), std::string::npos) << "autowrap left on: the last cell scrolls";
    if (std::string_view(GetParam().term) != "xterm-256color") {
        // An ANSI-BBS type: sixteen colours, bright ones by bold, none of the 256-colour palette's.
        EXPECT_EQ(s.output().find("38;5;"), std::string::npos);
        EXPECT_NE(s.output().find("\033[1;33m"), std::string::npos) << "no yellow by bold";
    }
    const std::size_t before = s.output().size();
    s.send("\x82");  // é
    ASSERT_TRUE(s.wait_until([&] { return s.output().find('\x82', before) != std::string::npos; }));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Cp437Terminal,
    ::testing::Values(Cp437Case{"syncterm", "syncterm", {}}, Cp437Case{"ansi_bbs", "ansi-bbs", {}},
                      Cp437Case{"ansi", "ansi", {}}, Cp437Case{"pcansi", "pcansi", {}},
                      Cp437Case{"mm_charset", "xterm-256color", {"MM_CHARSET=CP437"}},
                      Cp437Case{"locale_never_generated", "xterm-256color", {}, "en_US.IBM437"},
                      Cp437Case{"lang_alone", "xterm-256color", {"LANG=en_US.CP437"}, ""}),
    [](const auto& info) { return std::string(info.param.what); });

// LC_CTYPE comes before LANG: a UTF-8 LC_CTYPE keeps UTF-8 whatever LANG names.
TEST(Cp437Terminal, LcCtypeBeforeLang) {
    TemporaryFolder directory;
    Options options = with("xterm-256color", {"LC_CTYPE=C.UTF-8", "LANG=en_US.CP437"});
    options.locale = "";
    Session s(options);
    ASSERT_TRUE(reach_form(s, "x.app")) << s.screen().text();
    EXPECT_EQ(s.screen().row_text(3).substr(0, utf8_frame.size()), utf8_frame);
    EXPECT_EQ(s.output().find(cp437_frame), std::string::npos);
}

// Where terminfo lacks the terminal, the built-in description's keys and
// strings are used: End is CSI K, no line-position control goes out.
TEST(Cp437Terminal, BuiltInDescriptionWithoutTerminfo) {
    TemporaryFolder directory;
    Session s(with("syncterm", {}));
    ASSERT_TRUE(reach_form(s, "x.app")) << s.screen().text();
    s.send("ab\033[H");
    ASSERT_TRUE(cursor_at(s, first_field_row, answer_column));
    s.send("\033[K");
    ASSERT_TRUE(cursor_at(s, first_field_row, answer_column + 2));
    EXPECT_FALSE(std::regex_search(s.output(), std::regex("\033\\[[0-9]+d"))) << "a control the terminal lacks";
}

// A key split over a slow link: Esc, then the rest 60 ms later. With a long
// enough wait it is one Left (and X overtypes the c); a lone Esc still clears
// the answer.
class SlowLink : public ::testing::TestWithParam<const char*> {};

TEST_P(SlowLink, SplitLeftIsOneLeftAndLoneEscStillClears) {
    TemporaryFolder directory;
    Session s(with("xterm-256color", {GetParam()}));
    ASSERT_TRUE(reach_form(s, "x.app")) << s.screen().text();
    s.send("abc\033");
    std::this_thread::sleep_for(60ms);
    s.send("[DX");
    ASSERT_TRUE(s.wait_until([&] { return answer(s, first_field_row, 4) == "abX "; }))
        << s.screen().row_text(first_field_row);
    s.send("\033");
    ASSERT_TRUE(s.wait_until([&] { return answer(s, first_field_row, 4) == "    "; }))
        << s.screen().row_text(first_field_row);
}

INSTANTIATE_TEST_SUITE_P(Links, SlowLink,
                         ::testing::Values("ESCDELAY=300", "SSH_TTY=/dev/pts/9",
                                           "SSH_CONNECTION=192.0.2.7 50022 192.0.2.1 22"),
                         [](const auto& info) {
                             std::string name(info.param);
                             name = name.substr(0, name.find('='));
                             std::erase(name, '_');
                             return name;
                         });

// A login that sets no variable (telnet, rlogin, mosh) is told by the utmp
// record of the program's terminal: a remote host gets the longer wait, as
// over SSH; an X display or a tmux pane is local. The program runs with a
// /run of its own (bwrap), whose utmp holds that record for its line.
struct UtmpCase {
    const char* what;
    const char* host;
    bool remote;
};

void PrintTo(const UtmpCase& c, std::ostream* out) { *out << "utmp host \"" << c.host << '"'; }

bool private_run_possible() {
    return std::system("bwrap --dev-bind / / --tmpfs /run true >/dev/null 2>&1") == 0;
}

class UtmpLogin : public ::testing::TestWithParam<UtmpCase> {};

TEST_P(UtmpLogin, RemoteHostWaitsLongerForASplitKey) {
    if (!private_run_possible()) {
        if (std::getenv("CI") != nullptr) FAIL() << "bwrap cannot give the program a /run of its own on CI";
        GTEST_SKIP() << "bwrap cannot give the program a /run of its own here";
    }
    TemporaryFolder directory;
    Options options = with("xterm-256color", {"SSH_CONNECTION=", "SSH_TTY=", "ESCDELAY="});
    // utmpdump -r makes the binary record from its text form.
    const std::string record = "printf '[7] [%05d] [ts/9] [sysop   ] [%-12s] [%-20s] [192.0.2.7      ] "
                               "[2026-12-26T10:00:00,000000+00:00]\\n' $$ \"$(tty | cut -c6-)\" '" +
                               std::string(GetParam().host) + "' | utmpdump -r -o /run/utmp 2>/dev/null";
    options.binary = "/usr/bin/bwrap";
    options.arguments = {"--dev-bind", "/", "/", "--tmpfs", "/run", "/bin/sh", "-c", record + " && exec \"$0\"",
                         APPLY_BINARY};
    Session s(options);
    ASSERT_TRUE(reach_form(s, "x.app")) << s.screen().text();
    s.send("abc\033");
    std::this_thread::sleep_for(60ms);
    s.send("[DX");
    // Remote: one Left, and X overtypes the c. Local: Esc erased the answer, the rest is typed.
    const std::string want = GetParam().remote ? "abX " : "[DX ";
    ASSERT_TRUE(s.wait_until([&] { return answer(s, first_field_row, 4) == want; }))
        << s.screen().row_text(first_field_row);
}

INSTANTIATE_TEST_SUITE_P(Hosts, UtmpLogin,
                         ::testing::Values(UtmpCase{"telnet_by_address", "192.0.2.7", true},
                                           UtmpCase{"telnet_by_name", "bbs.example.org", true},
                                           UtmpCase{"x_display", ":0", false},
                                           UtmpCase{"tmux_pane", "tmux(4321).%0", false}),
                         [](const auto& info) { return std::string(info.param.what); });

// What DEL from the keyboard means, by terminal type: Backspace, which PuTTY,
// xterm, VTE, tmux and GNU screen send it for under every type, whatever the
// entry's kbs says; Delete for the SyncTERM family, whose Backspace sends
// Ctrl-H, and where terminfo says the Delete key sends it. Never the
// character 127, on the screen or in the letter.
struct DelCase {
    const char* term;
    bool deletes_forward;
};

void PrintTo(const DelCase& c, std::ostream* out) { *out << "TERM=" << c.term; }

class DelKey : public ::testing::TestWithParam<DelCase> {};

TEST_P(DelKey, IsBackspaceButForTheSyncTermFamily) {
    TemporaryFolder directory;
    Session s(with(GetParam().term, {}));
    ASSERT_TRUE(reach_form(s, "x.app")) << s.screen().text();
    s.send("abc\033[D\177x");
    const std::string want = GetParam().deletes_forward ? "abx" : "ax";
    ASSERT_TRUE(s.wait_until([&] { return answer(s, first_field_row, 4) == want + std::string(4 - want.size(), ' '); }))
        << s.screen().row_text(first_field_row);
    std::string rest;
    for (std::size_t i = 1; i < answers.size(); ++i) rest += "\r" + std::string(answers[i]);
    s.send(rest + "\r");
    ASSERT_TRUE(s.wait_until([] { return read_file("X.APP").size() > 300; }));
    const std::string letter = read_file("X.APP");
    EXPECT_NE(letter.find(": " + want + "\r\n"), std::string::npos) << letter;
    EXPECT_EQ(letter.find('\x7F'), std::string::npos) << letter;
}

INSTANTIATE_TEST_SUITE_P(
    Types, DelKey,
    ::testing::Values(DelCase{"xterm-256color", false}, DelCase{"xterm", false}, DelCase{"tmux-256color", false},
                      DelCase{"screen", false}, DelCase{"linux", false}, DelCase{"vt100", false},
                      DelCase{"ansi", false}, DelCase{"pcansi", false}, DelCase{"ansi.sys", false},
                      DelCase{"pc-ansi", false}, DelCase{"cp437", false}, DelCase{"putty", false},
                      DelCase{"syncterm", true}, DelCase{"ansi-bbs", true}, DelCase{"SyncTERM", true}),
    [](const auto& info) { return type_as_test_name(info.param.term); });

// The cursor's shape shows overwrite (underline) and insert (block) where the
// type's entry has no Ss but its terminals take DECSCUSR; none goes out to
// the other types (the Linux console has a control of its own).
struct ShapeCase {
    const char* term;
    bool decscusr;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << "TERM=" << c.term; }

class InsertCursor : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(InsertCursor, IsABlockAndOverwriteAnUnderline) {
    TemporaryFolder directory;
    Session s(with(GetParam().term, {}));
    ASSERT_TRUE(reach_form(s, "x.app")) << s.screen().text();
    s.send("\033[2~");
    s.pump(100ms);
    const bool sent = std::regex_search(s.output(), std::regex("\033\\[[0-9] q"));
    ASSERT_EQ(sent, GetParam().decscusr);
    if (!sent) return;
    constexpr int block = 1, underline = 2;  // libvterm's numbers
    EXPECT_EQ(s.screen().cursor_shape(), block);
    s.send("\r");
    ASSERT_TRUE(s.wait_until([&] { return s.screen().cursor_shape() == underline; })) << "no overwrite cursor";
    ASSERT_TRUE(cursor_at(s, first_field_row + 1, answer_column));
}

INSTANTIATE_TEST_SUITE_P(
    Types, InsertCursor,
    ::testing::Values(ShapeCase{"vt100", true}, ShapeCase{"vt220", true}, ShapeCase{"ansi", true},
                      ShapeCase{"pcansi", true}, ShapeCase{"ansi.sys", true}, ShapeCase{"syncterm", true},
                      ShapeCase{"ansi-bbs", true}, ShapeCase{"cp437", true}, ShapeCase{"putty", true},
                      ShapeCase{"xterm-color", true}, ShapeCase{"screen", true}, ShapeCase{"xterm-256color", true},
                      ShapeCase{"rxvt", false}, ShapeCase{"linux", false}),
    [](const auto& info) { return type_as_test_name(info.param.term); });

// Enter as CR NUL and as CR LF: one Enter, no bell, the next field reached.
TEST(TelnetEnter, CrNulAndCrLfAreOneEnterWithoutABell) {
    TemporaryFolder directory;
    Session s;
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    s.send(std::string("x.app\r\0", 7));
    ASSERT_TRUE(s.wait_for_text(last_advert_text) && cursor_at(s, first_field_row, answer_column));
    s.send("Dana\r\n");
    ASSERT_TRUE(cursor_at(s, first_field_row + 1, answer_column));
    s.send(std::string("Wexler\r\0", 8));
    ASSERT_TRUE(cursor_at(s, first_field_row + 2, answer_column));
    s.send("W");
    ASSERT_TRUE(s.wait_until([&] { return answer(s, first_field_row + 2, 1) == "W"; }));
    EXPECT_EQ(s.screen().bells(), 0);
    EXPECT_EQ(answer(s, first_field_row, 5), "Dana ");
    EXPECT_EQ(answer(s, first_field_row + 1, 7), "Wexler ");
}

// NO_COLOR: no colour controls at all, and every cell of the form as a
// monochrome terminal shows it: the characters, and bright text in bold.
TEST(NoColor, DrawsAsOnAMonochromeTerminal) {
    TemporaryFolder directory;
    Session s(with("xterm-256color", {"NO_COLOR=1"}));
    Session mono(with("xterm-mono", {}));
    ASSERT_TRUE(reach_form(s, "x.app")) << s.screen().text();
    ASSERT_TRUE(reach_form(mono, "y.app")) << mono.screen().text();
    EXPECT_EQ(s.screen().row_text(3).substr(0, utf8_frame.size()), utf8_frame);
    const std::regex sgr("\033\\[([0-9;]*)m");
    const std::string& out = s.output();
    for (auto it = std::sregex_iterator(out.begin(), out.end(), sgr); it != std::sregex_iterator(); ++it) {
        const std::string params = (*it)[1];
        EXPECT_FALSE(std::regex_search(params, std::regex("(^|;)(3[0-9]|4[0-9]|9[0-7]|10[0-7])(;|$)")))
            << "colour in SGR " << params;
    }
    EXPECT_TRUE(s.screen().cell(1, 2).bold) << "the bright title is not told apart";
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const Cell got = s.screen().cell(row, column);
            const Cell want = mono.screen().cell(row, column);
            SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
            ASSERT_EQ(got.ch, want.ch);
            ASSERT_EQ(got.bold, want.bold);
            ASSERT_EQ(got.blink, want.blink);
            ASSERT_EQ(got.reverse, want.reverse);
            ASSERT_EQ(got.fg, want.fg);
            ASSERT_EQ(got.bg, want.bg);
        }
    }
}

// NO_COLOR present but empty leaves the colours on.
TEST(NoColor, EmptyKeepsColours) {
    TemporaryFolder directory;
    Session s(with("xterm-256color", {"NO_COLOR="}));
    ASSERT_TRUE(reach_form(s, "x.app")) << s.screen().text();
    EXPECT_EQ(s.screen().cell(6, 5).bg, pc(1));
}

}  // namespace
}  // namespace e2e
