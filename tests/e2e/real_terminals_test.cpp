// The real binary inside real terminal software, which is stricter than the
// emulator of the other tests: line drawing in tmux and GNU screen under the
// TERM names used there, with a UTF-8 and with a C locale, and the terminal's
// character set as found after the run. Each test is skipped when its program
// is not installed, except on CI, where it fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <unistd.h>

#include "console/utf8.h"
#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view file_prompt_text = "What Should I call the application file";
constexpr std::string_view paused_text = "Hit any key to return to system";
// Printed by the shell after the run: plain letters, unless the run left
// the terminal in its line-drawing set (which has no capitals).
constexpr std::string_view after_run = "lqqk END";

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

bool installed(const char* program) { return run("command -v " + std::string(program) + " >/dev/null 2>&1"); }

// Whether `program` is there to test in; on CI its absence is a failure.
bool available(const char* program, std::string_view name) {
    if (installed(program)) return true;
    if (std::getenv("CI") != nullptr) ADD_FAILURE() << name << " is not installed on CI";
    return false;
}

std::string shell_quoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// The shell command that runs the program in `directory` with the locale in
// LANG alone, then prints after_run and keeps the terminal as the run left it
// for a while.
std::string program_command(const fs::path& directory, std::string_view term, std::string_view locale) {
    return "cd " + shell_quoted(directory.string()) + " && env -u LC_ALL -u LC_CTYPE TERM=" + std::string(term) +
           " LANG=" + std::string(locale) + " " + shell_quoted(APPLY_BINARY) + "; printf '\\n" +
           std::string(after_run) + "\\n'; sleep 60";
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
        lines.emplace_back(text.substr(start, end - start));
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// The VT100 line-drawing characters as the terminal draws them: 'h', which
// terminfo calls the board of squares, is the set's newline symbol.
const std::map<char, std::string_view>& vt100_shown() {
    static const std::map<char, std::string_view> shown = {
        {'l', "┌"}, {'k', "┐"}, {'m', "└"}, {'j', "┘"}, {'q', "─"}, {'x', "│"}, {'t', "├"},
        {'u', "┤"}, {'v', "┴"}, {'w', "┬"}, {'n', "┼"}, {'a', "▒"}, {'h', "␤"}, {'0', "█"},
    };
    return shown;
}

// A pane captured with its controls (tmux capture-pane -e) as the rows show:
// SGR changes dropped, the characters between SO and SI in the line-drawing set.
std::vector<std::string> shown_rows(std::string_view captured) {
    std::vector<std::string> rows;
    // The set, like the colours, carries on from one line to the next.
    bool line_drawing = false;
    for (const std::string& line : lines_of(captured)) {
        std::string row;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '\033') {
                if (i + 1 < line.size() && line[i + 1] == '[') {
                    i += 2;
                    while (i < line.size() && (line[i] < 0x40 || line[i] > 0x7E)) ++i;
                } else if (i + 2 < line.size() && (line[i + 1] == '(' || line[i + 1] == ')')) {
                    i += 2;
                }
            } else if (c == '\016' || c == '\017') {
                line_drawing = c == '\016';
            } else if (const auto it = vt100_shown().find(c); line_drawing && it != vt100_shown().end()) {
                row += it->second;
            } else {
                row += c;
            }
        }
        while (!row.empty() && row.back() == ' ') row.pop_back();
        rows.push_back(row);
    }
    return rows;
}

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// One run's terminal: its TERM and its locale.
struct RealCase {
    const char* term;
    const char* locale;
    bool utf8;
};

// Rows 3 and 21 of the form: its frame and its shading, in the glyphs of the
// PC where the locale is UTF-8, in the line-drawing set's otherwise, where
// both shades are its checker board.
struct FormRows {
    std::string frame;
    std::string shading;
};

FormRows form_rows(const RealCase& c) {
    const std::string light = c.utf8 ? "░" : "▒";
    const std::string medium = "▒";
    const std::string left = c.utf8 ? "╔" : "┌";
    const std::string across = c.utf8 ? "═" : "─";
    const std::string right = c.utf8 ? "╗" : "┐";
    return {repeated(light, 3) + left + repeated(across, 39) + right + repeated(light, 2) + left +
                repeated(across, 29) + right + repeated(light, 3),
            repeated(light, 4) + repeated(medium, 41) + repeated(light, 2) + repeated(medium, 31) +
                repeated(light, 2)};
}

// Each TERM in a UTF-8 locale and in the C locale.
std::vector<RealCase> cases_for(std::initializer_list<const char*> terms) {
    std::vector<RealCase> cases;
    for (const char* term : terms) {
        cases.push_back({term, "C.UTF-8", true});
        cases.push_back({term, "C", false});
    }
    return cases;
}

std::string case_name(const ::testing::TestParamInfo<RealCase>& info) {
    std::string name = info.param.term;
    std::replace(name.begin(), name.end(), '-', '_');
    return name + (info.param.utf8 ? "_Utf8Locale" : "_CLocale");
}

void PrintTo(const RealCase& c, std::ostream* out) { *out << "TERM=" << c.term << " LANG=" << c.locale; }

// Whether the shell's line after the run shows as the letters it is.
bool printed_plainly(const std::vector<std::string>& rows) {
    return std::any_of(rows.begin(), rows.end(), [](const std::string& row) { return row.starts_with(after_run); });
}

int next_id() {
    static std::atomic<int> id = 0;
    return ++id;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        usleep(20000);
    }
    return true;
}

// A detached tmux server of its own with one 80 x 25 pane.
class TmuxPane {
public:
    explicit TmuxPane(const std::string& command)
        : tmux_("env -u TMUX LC_ALL=C.UTF-8 tmux -L apply-e2e-" + std::to_string(getpid()) + "-" +
                std::to_string(next_id()) + " -f /dev/null ") {
        run(tmux_ + "new-session -d -x 80 -y 25 " + shell_quoted(command) + " >/dev/null 2>&1");
    }
    ~TmuxPane() { run(tmux_ + "kill-server >/dev/null 2>&1"); }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    std::string text() const { return output_of(tmux_ + "capture-pane -p 2>/dev/null"); }
    // The rows with their controls (colours, character sets) as tmux keeps them.
    std::vector<std::string> captured() const { return lines_of(output_of(tmux_ + "capture-pane -p -e 2>/dev/null")); }
    std::vector<std::string> rows() const { return shown_rows(output_of(tmux_ + "capture-pane -p -e 2>/dev/null")); }
    void keys(const std::string& keys) const { run(tmux_ + "send-keys " + keys + " >/dev/null"); }
    // The pane's own pseudo-terminal, which other programs may write on.
    std::string tty() const {
        std::string path = output_of(tmux_ + "display-message -p '#{pane_tty}'");
        while (!path.empty() && path.back() == '\n') path.pop_back();
        return path;
    }
    // The pane's modes as tmux keeps them.
    std::string modes() const {
        return output_of(tmux_ + "display-message -p 'cursor #{cursor_flag} wrap #{wrap_flag} keypad "
                                 "#{keypad_flag} cursor keys #{keypad_cursor_flag} insert #{insert_flag}'");
    }
    bool shows(std::string_view text) const {
        return eventually([&] { return this->text().find(text) != std::string::npos; });
    }

private:
    std::string tmux_;
};

// Past the title and the name X.APP to the form, as a user types them.
::testing::AssertionResult typed_to_the_form(const TmuxPane& pane) {
    if (!pane.shows("Quorvane Application")) return ::testing::AssertionFailure() << pane.text();
    pane.keys("x");
    if (!pane.shows(file_prompt_text)) return ::testing::AssertionFailure() << pane.text();
    pane.keys("-l x.app");
    pane.keys("Enter");
    if (!pane.shows("CTRL-BREAK EXIT")) return ::testing::AssertionFailure() << pane.text();
    return ::testing::AssertionSuccess();
}

class InTmux : public ::testing::TestWithParam<RealCase> {};

TEST_P(InTmux, FormIsDrawnInLineDrawingAndTheTerminalIsLeftPlain) {
    if (!available("tmux", "tmux")) GTEST_SKIP() << "tmux is not installed";
    TemporaryFolder directory;
    TmuxPane pane(program_command(fs::current_path(), GetParam().term, GetParam().locale));
    ASSERT_TRUE(typed_to_the_form(pane));
    const FormRows want = form_rows(GetParam());
    ASSERT_TRUE(eventually([&] { return pane.rows().size() >= 21 && pane.rows()[20] == want.shading; }))
        << pane.text();
    const std::vector<std::string> rows = pane.rows();
    EXPECT_EQ(rows[2], want.frame);
    EXPECT_EQ(rows[20], want.shading);

    pane.keys("C-c");
    ASSERT_TRUE(pane.shows(paused_text)) << pane.text();
    // Keys during the pause are discarded: one more until the run ends.
    ASSERT_TRUE(eventually([&] {
        const bool ended = pane.text().find(" END") != std::string::npos;
        if (!ended) pane.keys("x");
        return ended;
    })) << pane.text();
    EXPECT_TRUE(printed_plainly(pane.rows())) << pane.text();
    // As a new pane has them: the cursor shown, autowrap on, the keypad and
    // the cursor keys in their normal modes.
    EXPECT_EQ(pane.modes(), "cursor 1 wrap 1 keypad 0 cursor keys 0 insert 0\n");
}

INSTANTIATE_TEST_SUITE_P(Terminals, InTmux,
                         ::testing::ValuesIn(cases_for({"tmux-256color", "screen", "vt100", "linux"})),
                         case_name);

class BackspaceInTmux : public ::testing::TestWithParam<const char*> {};

// tmux's BSpace sends DEL under every TERM, those whose entries say Backspace
// sends Ctrl-H included: it deletes the character before the cursor.
TEST_P(BackspaceInTmux, DeletesBackward) {
    if (!available("tmux", "tmux")) GTEST_SKIP() << "tmux is not installed";
    TemporaryFolder directory;
    TmuxPane pane(program_command(fs::current_path(), GetParam(), "C.UTF-8"));
    ASSERT_TRUE(typed_to_the_form(pane));
    pane.keys("-l qwe");
    pane.keys("Left");
    pane.keys("BSpace");
    pane.keys("-l z");
    ASSERT_TRUE(eventually([&] {
        const std::vector<std::string> rows = pane.rows();
        return rows.size() > 3 && rows[3].find(" qz ") != std::string::npos;
    })) << pane.text();
}

INSTANTIATE_TEST_SUITE_P(Terminals, BackspaceInTmux,
                         ::testing::Values("tmux-256color", "screen", "vt100", "ansi", "pcansi"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

struct ColourCase {
    const char* term;
    std::string_view name;  // the title's second row as tmux keeps it
};

void PrintTo(const ColourCase& c, std::ostream* out) { *out << "TERM=" << c.term; }

class ColoursInTmux : public ::testing::TestWithParam<ColourCase> {};

// PC yellow as the pane holds it: the 256-colour palette's fixed entry where
// the type has 256 colours, else the standard sixteen (by bold with eight).
TEST_P(ColoursInTmux, PcYellowIsTheColourTheTypeGets) {
    if (!available("tmux", "tmux")) GTEST_SKIP() << "tmux is not installed";
    TemporaryFolder directory;
    TmuxPane pane(program_command(fs::current_path(), GetParam().term, "C.UTF-8"));
    ASSERT_TRUE(pane.shows("Quorvane Application")) << pane.text();
    const std::vector<std::string> rows = pane.captured();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_TRUE(rows[1].starts_with(GetParam().name)) << rows[1];
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ColoursInTmux,
    ::testing::Values(ColourCase{"tmux-256color", "\033[38;5;227mQuorvane Application"},
                      ColourCase{"xterm-256color", "\033[38;5;227mQuorvane Application"},
                      ColourCase{"rxvt-unicode", "\033[93mQuorvane Application"},
                      ColourCase{"screen", "\033[1m\033[33mQuorvane Application"}),
    [](const auto& info) {
        std::string name = info.param.term;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

class CursorShapeThroughTmux : public ::testing::TestWithParam<const char*> {};

// tmux attached to the emulator (26 rows: 25 for the pane and its status
// line) takes the program's DECSCUSR under a TERM whose entry lacks Ss and
// shows the shape on the terminal outside: insert is a block.
TEST_P(CursorShapeThroughTmux, InsertIsABlockAndOverwriteAnUnderline) {
    if (!available("tmux", "tmux")) GTEST_SKIP() << "tmux is not installed";
    TemporaryFolder directory;
    const std::string server = "apply-e2e-" + std::to_string(getpid()) + "-" + std::to_string(next_id());
    Options options;
    options.rows = 26;
    options.binary = "/usr/bin/env";
    options.arguments = {"-u", "TMUX", "tmux", "-L", server, "-f", "/dev/null", "new-session",
                         program_command(fs::current_path(), GetParam(), "C.UTF-8")};
    Session s(options);
    constexpr int block = 1, underline = 2;  // libvterm's numbers
    ASSERT_TRUE(s.wait_for_text("Quorvane Application")) << s.screen().text();
    s.send("x");
    ASSERT_TRUE(s.wait_for_text(file_prompt_text)) << s.screen().text();
    s.send("x.app\r");
    ASSERT_TRUE(s.wait_for_text("CTRL-BREAK EXIT")) << s.screen().text();
    EXPECT_TRUE(s.wait_until([&] { return s.screen().cursor_shape() == underline; })) << s.screen().cursor_shape();
    s.send("\033[2~");
    EXPECT_TRUE(s.wait_until([&] { return s.screen().cursor_shape() == block; })) << s.screen().cursor_shape();
    s.send("ab");
    EXPECT_TRUE(s.wait_until([&] { return s.screen().row_text(4).find(" ab ") != std::string::npos; }))
        << s.screen().row_text(4);
    run("tmux -L " + server + " kill-server >/dev/null 2>&1");
}

INSTANTIATE_TEST_SUITE_P(Terminals, CursorShapeThroughTmux, ::testing::Values("vt100", "ansi", "screen"),
                         [](const auto& info) { return std::string(info.param); });

class EndingSignalInTmux : public ::testing::TestWithParam<int> {};

// A signal from outside ends the run on the form: the shell sees it ended by
// that signal, the tty's modes are those the shell had (stty -g before and
// after), and tmux has the pane back as a fresh one is: the cursor shown,
// autowrap on, keypad and cursor keys in their normal modes. (A dead pane
// hides its cursor: the shell waits on.)
TEST_P(EndingSignalInTmux, GivesThePaneBack) {
    if (!available("tmux", "tmux")) GTEST_SKIP() << "tmux is not installed";
    TemporaryFolder directory;
    const int sig = GetParam();
    constexpr std::string_view plain = "cursor 1 wrap 1 keypad 0 cursor keys 0 insert 0\n";
    TmuxPane pane("cd " + shell_quoted(fs::current_path().string()) +
                  " && stty -g >before && TERM=tmux-256color LANG=C.UTF-8 sh -c 'echo $$ >pid; exec \"$0\"' " +
                  shell_quoted(APPLY_BINARY) + "; echo \"status $?\"; stty -g >after; sleep 30");
    ASSERT_TRUE(typed_to_the_form(pane));
    EXPECT_NE(pane.modes(), plain) << "the run's own modes were never set";

    ASSERT_EQ(kill(std::stoi(read_file("pid")), sig), 0);
    ASSERT_TRUE(pane.shows("status " + std::to_string(128 + sig))) << pane.text();
    ASSERT_TRUE(eventually([] { return !read_file("after").empty(); }));
    EXPECT_EQ(read_file("after"), read_file("before"));
    EXPECT_EQ(pane.modes(), plain);
    EXPECT_FALSE(fs::exists("X.APP"));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalInTmux,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGPWR, SIGRTMIN),
                         [](const auto& info) {
                             const int sig = info.param;
                             return sig >= SIGRTMIN ? std::string("RTMIN") : std::string(sigabbrev_np(sig));
                         });

// Another program writes on the pane's terminal (a message to the user, say)
// and the run is asked to draw again with a SIGWINCH at the same size: the
// form comes back whole.
TEST(WindowChangeInTmux, RepaintsWhatWasDrawnOver) {
    if (!available("tmux", "tmux")) GTEST_SKIP() << "tmux is not installed";
    TemporaryFolder directory;
    TmuxPane pane("cd " + shell_quoted(fs::current_path().string()) +
                  " && TERM=tmux-256color LANG=C.UTF-8 sh -c 'echo $$ >pid; exec \"$0\"' " +
                  shell_quoted(APPLY_BINARY) + "; sleep 30");
    ASSERT_TRUE(typed_to_the_form(pane));
    ASSERT_TRUE(eventually([&] { return pane.text().find("FIRST NAME") != std::string::npos; }));
    const std::string form = pane.text();
    {
        std::ofstream tty(pane.tty());
        tty << "\033[H\033[2JMessage from the system administrator\r\n" << std::flush;
    }
    ASSERT_TRUE(pane.shows("Message from the system administrator")) << pane.text();
    ASSERT_EQ(kill(std::stoi(read_file("pid")), SIGWINCH), 0);
    EXPECT_TRUE(eventually([&] { return pane.text() == form; })) << pane.text();
}

// dtach re-attached from a fresh terminal: its default redraw sends Ctrl-L,
// which draws the whole form again, the answer typed so far with it.
TEST(ReattachInDtach, CtrlLRepaintsTheForm) {
    if (!available("dtach", "dtach")) GTEST_SKIP() << "dtach is not installed";
    TemporaryFolder directory;
    const std::string socket = (fs::current_path() / "socket").string();
    Options attach;
    attach.binary = "/usr/bin/env";
    attach.arguments = {"dtach", "-A", socket, "-z", "/bin/sh", "-c", "echo $$ >pid; exec \"$0\"", APPLY_BINARY};
    {
        Session s(attach);
        ASSERT_TRUE(reach_form(s, "x.app")) << s.screen().text();
        s.send("Ann");
        ASSERT_TRUE(s.wait_for_text("Ann")) << s.screen().text();
        s.send("\x1c");  // dtach's detach key
        ASSERT_TRUE(s.wait_exit());
    }
    const pid_t program = std::stoi(read_file("pid"));
    attach.arguments = {"dtach", "-a", socket, "-z"};
    Session again(attach);
    EXPECT_TRUE(again.wait_until([&] {
        return again.screen().text().find(last_advert_text) != std::string::npos &&
               again.screen().span(first_field_row, answer_column, answer_column + 3) == "Ann ";
    })) << again.screen().text();
    kill(program, SIGTERM);
}

// GNU screen attached to a 25-row pseudo-terminal. Its window's text is read
// with hardcopy, which keeps no character set (a line-drawing q is a q): the
// glyphs are read from what screen draws on its own terminal.
class ScreenWindow {
public:
    ScreenWindow(const std::string& command, bool utf8)
        : name_("apply-e2e-" + std::to_string(getpid()) + "-" + std::to_string(next_id())),
          rc_(sockets_.path() / "screenrc"),
          session_(options(command, utf8)) {}
    ~ScreenWindow() { run(screen() + "-X quit >/dev/null 2>&1"); }
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    std::string text() {
        const fs::path copy = sockets_.path() / "hardcopy";
        fs::remove(copy);
        run(screen() + "-X hardcopy " + shell_quoted(copy.string()) + " >/dev/null 2>&1");
        eventually([&] { return fs::exists(copy); }, 2s);
        return read_file(copy);
    }
    bool shows(std::string_view text) {
        return eventually([&] { return this->text().find(text) != std::string::npos; });
    }
    // Waits until the rows that screen draws on its own terminal satisfy `done`.
    bool draws(const std::function<bool(const std::vector<std::string>&)>& done) {
        return session_.wait_until([&] { return done(lines_of(session_.screen().text())); });
    }
    void send(std::string_view bytes) { session_.send(bytes); }

private:
    std::string screen() const {
        return "SCREENDIR=" + shell_quoted(sockets_.path().string()) + " screen -S " + name_ + " ";
    }
    Options options(const std::string& command, bool utf8) {
        write_file(rc_, "startup_message off\nvbell off\nzombie kr\n");
        Options o;
        o.binary = "/usr/bin/env";
        o.locale = utf8 ? "C.UTF-8" : "C";
        o.environment = {"SCREENDIR=" + sockets_.path().string()};
        o.arguments = {"screen", "-S", name_, "-c", rc_.string()};
        if (utf8) o.arguments.push_back("-U");
        o.arguments.insert(o.arguments.end(), {"sh", "-c", command});
        return o;
    }

    TemporaryFolder sockets_;  // private, as screen wants its sockets' folder
    std::string name_;
    fs::path rc_;
    Session session_;
};

class InScreen : public ::testing::TestWithParam<RealCase> {};

TEST_P(InScreen, FormIsDrawnInLineDrawingAndTheTerminalIsLeftPlain) {
    if (!available("screen", "GNU screen")) GTEST_SKIP() << "GNU screen is not installed";
    TemporaryFolder directory;
    ScreenWindow window(program_command(fs::current_path(), GetParam().term, GetParam().locale), GetParam().utf8);
    ASSERT_TRUE(window.shows("Quorvane Application")) << window.text();
    window.send("x");
    ASSERT_TRUE(window.shows(file_prompt_text)) << window.text();
    window.send("x.app\r");
    ASSERT_TRUE(window.shows("CTRL-BREAK EXIT")) << window.text();
    // The top of the answers' frame, columns 4 to 44.
    const std::string frame = form_rows(GetParam()).frame;
    const std::string right = GetParam().utf8 ? "╗" : "┐";
    const std::size_t left = frame.find(GetParam().utf8 ? "╔" : "┌");
    const std::string answers_top = frame.substr(left, frame.find(right) + right.size() - left);
    std::string drawn;
    EXPECT_TRUE(window.draws([&](const std::vector<std::string>& rows) {
        drawn = rows.size() >= 3 ? rows[2] : "";
        return drawn.find(answers_top) != std::string::npos;
    })) << drawn;

    window.send("\003");
    ASSERT_TRUE(window.shows(paused_text)) << window.text();
    ASSERT_TRUE(eventually([&] {
        const bool ended = window.text().find(" END") != std::string::npos;
        if (!ended) window.send("x");
        return ended;
    })) << window.text();
    EXPECT_TRUE(window.draws(printed_plainly)) << window.text();
}

// GNU screen has no cursor shapes of its own: it drops the program's
// DECSCUSR without a trace on its window, where Insert cannot be seen.
TEST(InScreenWindow, CursorShapeLeavesNoTrace) {
    if (!available("screen", "GNU screen")) GTEST_SKIP() << "GNU screen is not installed";
    TemporaryFolder directory;
    ScreenWindow window(program_command(fs::current_path(), "screen", "C.UTF-8"), true);
    ASSERT_TRUE(window.shows("Quorvane Application")) << window.text();
    window.send("x");
    ASSERT_TRUE(window.shows(file_prompt_text)) << window.text();
    window.send("x.app\r");
    ASSERT_TRUE(window.shows("CTRL-BREAK EXIT")) << window.text();
    window.send("ab\033[D\033[2~c");
    EXPECT_TRUE(window.shows(": acb ")) << window.text();
}

INSTANTIATE_TEST_SUITE_P(Terminals, InScreen,
                         ::testing::ValuesIn(cases_for({"screen", "vt100", "linux"})),
                         case_name);

// The title's questions (an OSC 4 palette query under xterm and screen, ESC [ c
// under an ANSI-BBS type) leave nothing on a screen that does not answer
// them: the title's rows as they are, nothing below them.
::testing::AssertionResult title_alone(const std::vector<std::string>& rows) {
    if (rows.size() < 4 || rows[1] != "Quorvane Application" || rows[3].find(" QUORVANE ") != 1) {
        return ::testing::AssertionFailure() << "not the title";
    }
    for (std::size_t row = 4; row < rows.size(); ++row) {
        if (rows[row].find_first_not_of(' ') != std::string::npos) {
            return ::testing::AssertionFailure() << "row " << row + 1 << ": " << rows[row];
        }
    }
    return ::testing::AssertionSuccess();
}

class QuestionsInTmux : public ::testing::TestWithParam<const char*> {};

TEST_P(QuestionsInTmux, LeaveNoTrace) {
    if (!available("tmux", "tmux")) GTEST_SKIP() << "tmux is not installed";
    TemporaryFolder directory;
    TmuxPane pane(program_command(fs::current_path(), GetParam(), "C.UTF-8"));
    ASSERT_TRUE(pane.shows(" QUORVANE ")) << pane.text();
    EXPECT_TRUE(title_alone(lines_of(pane.text()))) << pane.text();
    ASSERT_TRUE(typed_to_the_form(pane));
    EXPECT_EQ(pane.text().find("196"), std::string::npos) << pane.text();
}

INSTANTIATE_TEST_SUITE_P(Types, QuestionsInTmux, ::testing::Values("xterm", "screen", "ansi"));

class QuestionsInScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(QuestionsInScreen, LeaveNoTrace) {
    if (!available("screen", "GNU screen")) GTEST_SKIP() << "GNU screen is not installed";
    TemporaryFolder directory;
    ScreenWindow window(program_command(fs::current_path(), GetParam(), "C.UTF-8"), true);
    ASSERT_TRUE(window.shows(" QUORVANE ")) << window.text();
    EXPECT_TRUE(title_alone(lines_of(window.text()))) << window.text();
    window.send("x");
    ASSERT_TRUE(window.shows(file_prompt_text)) << window.text();
    window.send("x.app\r");
    ASSERT_TRUE(window.shows("CTRL-BREAK EXIT")) << window.text();
    EXPECT_EQ(window.text().find("196"), std::string::npos) << window.text();
}

INSTANTIATE_TEST_SUITE_P(Types, QuestionsInScreen, ::testing::Values("xterm", "screen", "ansi"));

}  // namespace
}  // namespace e2e
