#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e/stage_helpers.h"
#include "support/cp437_locale.h"
#include "support/files.h"

namespace e2e {
namespace {

constexpr std::string_view prompt = "What Should I call the application file";

bool title_shown(Session& s) { return s.wait_for_text("Quorvane Application"); }

class EndingSignal : public ::testing::TestWithParam<int> {};

// The run ends at once as the signal's default would, the terminal given back.
TEST_P(EndingSignal, OnTheTitleScreenGivesTheTerminalBack) {
    Session s;
    ASSERT_TRUE(title_shown(s));
    s.signal(GetParam());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->killed_by(GetParam())) << end->describe();
    EXPECT_TRUE(terminal_given_back(s));
    // The last screen stays, the cursor on the console's cursor cell as last
    // shown: somewhere in the spinner's row or at the start of the next.
    EXPECT_EQ(s.screen().row_text(2), "Quorvane Application");
    EXPECT_EQ(s.screen().scrolled_lines(), 0);
    const int row = s.screen().cursor_row();
    const int column = s.screen().cursor_column();
    EXPECT_TRUE((row == 4 && column >= 1 && column <= 13) || (row == 5 && column == 1)) << row << "," << column;
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

class HangUp : public ::testing::TestWithParam<bool> {};

// The terminal gone: the run ends, without blocking or spinning; as SIGHUP
// does, or with status 129 when SIGHUP was found ignored (the writes fail).
TEST_P(HangUp, EndsTheRun) {
    const bool ignored = GetParam();
    Options options;
    options.ignore_hangup = ignored;
    Session s(options);
    ASSERT_TRUE(title_shown(s));
    s.hang_up();
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running";
    if (ignored) {
        EXPECT_TRUE(end->exited(128 + SIGHUP)) << end->describe();
    } else {
        EXPECT_TRUE(end->killed_by(SIGHUP)) << end->describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Terminal, HangUp, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "HangupIgnored" : "HangupSignal"; });

TEST(Terminal, CursorShownOnlyWhileALineIsTypedInTwoShapes) {
    Session s;
    ASSERT_TRUE(title_shown(s));
    EXPECT_FALSE(s.screen().cursor_visible());
    s.key("x");
    ASSERT_TRUE(s.wait_for_text(prompt));
    ASSERT_TRUE(s.wait_until([&] { return s.screen().cursor_visible(); }));
    EXPECT_EQ(s.screen().cursor_row(), 2);
    EXPECT_EQ(s.screen().cursor_column(), 2);
    EXPECT_EQ(s.screen().cursor_shape(), 2);  // underline while typing overwrites
    s.key("Ins");
    EXPECT_TRUE(s.wait_until([&] { return s.screen().cursor_shape() == 1; }));  // block while inserting
    s.key("Enter");
    ASSERT_TRUE(s.wait_exit());
    EXPECT_TRUE(s.screen().cursor_visible());
    // The shape is the user's again.
    EXPECT_NE(s.output().rfind("\033[0 q"), std::string::npos);
}

TEST(Terminal, StopGivesItBackAndContinueTakesItAgainAndRepaints) {
    Options options;
    options.job_control = true;
    Session s(options);
    ASSERT_TRUE(title_shown(s));
    s.signal(SIGTSTP);
    ASSERT_TRUE(s.wait_until([&] { return same_modes(s.modes(), s.modes_before()); })) << "modes not given back";
    // The bytes that show the cursor again went out before the modes were restored.
    EXPECT_TRUE(s.wait_until([&] { return s.screen().cursor_visible(); }));
    // Someone writes on the terminal while the program is stopped.
    s.screen().write("\033[H\033[2Jshell was here");
    // As a shell does, continue it once it has stopped.
    ASSERT_TRUE(s.wait_until([&] { return s.stopped(); })) << "never stopped";
    s.signal(SIGCONT);
    ASSERT_TRUE(s.wait_until([&] { return s.screen().row_text(2) == "Quorvane Application"; }));
    EXPECT_TRUE(s.wait_until([&] { return !same_modes(s.modes(), s.modes_before()); })) << "not raw again";
    EXPECT_EQ(s.screen().text().find("shell was here"), std::string::npos);
    s.key("x");
    EXPECT_TRUE(s.wait_for_text(prompt));
    s.key("Enter");
    ASSERT_TRUE(s.wait_exit());
    EXPECT_TRUE(terminal_given_back(s));
}

// The full repaints in `output`: each begins by clearing the screen.
int repaints(std::string_view output) {
    constexpr std::string_view clear = "\033[H\033[2J";
    int count = 0;
    for (std::size_t at = output.find(clear); at != std::string_view::npos; at = output.find(clear, at + 1)) ++count;
    return count;
}

class RepaintSignal : public ::testing::TestWithParam<int> {};

// Every SIGWINCH draws the whole screen again, also at an unchanged size
// (something may have drawn over it; a re-attach asks so), and so does every
// SIGCONT (the process may have been stopped by SIGSTOP, which it cannot
// see); a storm of them costs one repaint a refresh, not one each (until now
// each SIGCONT was a repaint of its own: 100,000 of them wrote 48 MB).
TEST_P(RepaintSignal, AWindowChangeAtTheSameSizeRepaintsAndAStormCostsFewRepaints) {
    const int sig = GetParam();
    TemporaryFolder dir;
    Session s;
    ASSERT_TRUE(reach_form(s, "board.app"));
    const std::string form = s.screen().text();
    s.screen().write("\033[H\033[2Jscribbled over");
    s.signal(sig);
    ASSERT_TRUE(s.wait_until([&] { return s.screen().text() == form; })) << s.screen().text();
    const std::size_t before_storm = s.output().size();
    for (int i = 0; i < 100; ++i) s.signal(sig);
    s.send("a");
    ASSERT_TRUE(cursor_at(s, first_field_row, answer_column + 1));
    s.pump(100ms);
    const int storm = repaints(std::string_view(s.output()).substr(before_storm));
    EXPECT_GE(storm, 1);
    EXPECT_LE(storm, 5) << "a repaint for each of 100 signals sent at once";
    EXPECT_EQ(s.screen().cell(first_field_row, answer_column).ch, U'a');
}

INSTANTIATE_TEST_SUITE_P(Signals, RepaintSignal, ::testing::Values(SIGWINCH, SIGCONT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Ctrl-L draws the whole screen again (something may have written over it;
// dtach's re-attach sends it) and keeps its meaning: in a field the bell and
// nothing else, on the title the key that ends it; a run of them costs one
// repaint a refresh.
TEST(Terminal, CtrlLRepaintsAndKeepsItsMeaning) {
    TemporaryFolder dir;
    Session s;
    ASSERT_TRUE(title_shown(s));
    s.send("\f");
    ASSERT_TRUE(s.wait_for_text(prompt));
    s.send("board.app\r");
    ASSERT_TRUE(s.wait_for_text(last_advert_text) && cursor_at(s, first_field_row, answer_column));
    s.send("ab");
    ASSERT_TRUE(cursor_at(s, first_field_row, answer_column + 2));
    const std::string form = s.screen().text();
    const int bells = s.screen().bells();
    s.screen().write("\033[H\033[2Jscribbled over");
    s.send("\f");
    ASSERT_TRUE(s.wait_until([&] { return s.screen().text() == form; })) << s.screen().text();
    EXPECT_TRUE(s.wait_until([&] { return s.screen().bells() == bells + 1; })) << s.screen().bells();
    const std::size_t before_run = s.output().size();
    s.send(std::string(100, '\f') + "c");
    ASSERT_TRUE(cursor_at(s, first_field_row, answer_column + 3));
    s.pump(100ms);
    EXPECT_LE(repaints(std::string_view(s.output()).substr(before_run)), 5);
    EXPECT_EQ(s.screen().span(first_field_row, answer_column, answer_column + 3), "abc ");
}

TEST(Terminal, TooSmallShowsWhatFitsWithANoticeAndRepaintsWholeWhenLargeAgain) {
    TemporaryFolder dir;
    Session s;
    ASSERT_TRUE(title_shown(s));
    // The title screen fits in 60 x 20: no notice.
    s.resize(20, 60);
    s.pump(200ms);
    EXPECT_EQ(s.screen().text().find("needed"), std::string::npos) << s.screen().text();
    EXPECT_EQ(s.screen().row_text(2), "Quorvane Application");
    s.key("x");
    ASSERT_TRUE(s.wait_for_text("What Should"));
    s.send("board.app\r");
    // The form is 80 columns wide.
    ASSERT_TRUE(s.wait_for_text("80x25 needed")) << s.screen().text();
    EXPECT_NE(s.screen().row_text(20).find("now 60x20"), std::string::npos) << s.screen().row_text(20);
    EXPECT_EQ(s.screen().row_text(1).substr(0, 21), " Quorvane Application");
    s.resize(25, 80);
    ASSERT_TRUE(s.wait_until([&] { return s.screen().text().find("80x25 needed") == std::string::npos; }));
    // Rows the emulator added on growing are the terminal's default until repainted.
    ASSERT_TRUE(s.wait_until([&] { return s.screen().cell(25, 80).bg == pc(0); }))
        << describe(s.screen().cell(25, 80).bg);
    EXPECT_EQ(s.screen().row_text(22), " CTRL-BREAK EXIT");
    for (int row = 23; row <= 25; ++row) EXPECT_EQ(s.screen().row_text(row), "") << row;
}

class ShortTerminal : public ::testing::TestWithParam<int> {};

// The form takes rows 1 to 22: on 24 rows it is drawn whole, and the notice
// stands only while the key line, on row 25, is on.
TEST_P(ShortTerminal, ShowsTheNoticeOnlyWhileARowItLacksShowsSomething) {
    const int rows = GetParam();
    TemporaryFolder dir;
    Options options;
    options.rows = rows;
    Session s(options);
    ASSERT_TRUE(reach_form(s, "board.app")) << s.screen().text();
    EXPECT_EQ(s.screen().text().find("needed"), std::string::npos) << s.screen().text();
    EXPECT_EQ(s.screen().row_text(22), " CTRL-BREAK EXIT");
    EXPECT_TRUE(s.screen().cursor_visible());

    s.send("\x14");  // Ctrl-T: the key line on
    const std::string notice = "Terminal too small: 80x25 needed, now 80x24";
    if (rows == 24) {
        ASSERT_TRUE(s.wait_until([&] { return s.screen().row_text(24) == notice; })) << s.screen().text();
        EXPECT_EQ(s.screen().row_text(22), " CTRL-BREAK EXIT");
    } else {
        ASSERT_TRUE(s.wait_until([&] { return s.screen().row_text(25).starts_with("1       2"); }))
            << s.screen().text();
        EXPECT_EQ(s.screen().text().find("needed"), std::string::npos);
    }
    s.send("\x14");  // and off again
    ASSERT_TRUE(s.wait_until([&] { return s.screen().row_text(rows) == ""; })) << s.screen().text();
    EXPECT_EQ(s.screen().text().find("needed"), std::string::npos);
    EXPECT_TRUE(cursor_at(s, first_field_row, answer_column));
}

INSTANTIATE_TEST_SUITE_P(Terminal, ShortTerminal, ::testing::Values(24, 25),
                         [](const auto& info) { return "Rows" + std::to_string(info.param); });

TEST(Terminal, LargerThanTheScreenDrawsAtTheTopLeft) {
    Options options;
    options.rows = 40;
    options.columns = 120;
    Session s(options);
    ASSERT_TRUE(title_shown(s));
    EXPECT_EQ(s.screen().row_text(2), "Quorvane Application");
    EXPECT_EQ(s.screen().text().find("needed"), std::string::npos);
    // Nothing drawn outside the 80 x 25 cells.
    EXPECT_TRUE(s.screen().cell(30, 100).bg.is_default);
    EXPECT_TRUE(s.screen().cell(10, 81).bg.is_default);
}

TEST(Terminal, RedirectedStandardInputAndOutputStillDrawOnTheControllingTerminal) {
    const testing_support::TemporaryFolder dir;
    testing_support::write_file(dir / "in", "\r\n");
    Options options;
    options.stdin_path = (dir / "in").string();
    options.stdout_path = (dir / "out").string();
    Session s(options);
    ASSERT_TRUE(title_shown(s));
    s.key("x");
    // The empty name comes from the redirected input.
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << s.screen().text();
    EXPECT_TRUE(end->exited(1)) << end->describe();
    EXPECT_TRUE(terminal_given_back(s));
}

TEST(Terminal, WithoutAnyTerminalTheRunEndsOnItsOwnAndDrawsNothing) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();  // no controlling terminal
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        execl(APPLY_BINARY, APPLY_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string written;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) written.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Standard input is empty: the first read meets its end (error 62).
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_EQ(written.find('\033'), std::string::npos) << written;
}

// A locale whose charset is code page 437 gets the glyphs as raw bytes.
TEST(Terminal, Cp437LocaleGetsRawBytes) {
    const testing_support::Cp437Locale locale;
    if (!locale.made()) GTEST_SKIP() << "no IBM437 locale can be made here (localedef, the locales data)";
    Options options;
    options.locale = testing_support::Cp437Locale::name;
    options.environment = {locale.environment()};
    Session s(options);
    // The spinner's row is drawn after both lines of code 196.
    ASSERT_TRUE(s.wait_until([&] { return s.output().find("QUORVANE") != std::string::npos; }));
    const std::string& out = s.output();
    EXPECT_NE(out.find(std::string(20, '\xC4')), std::string::npos) << "no raw line of code 196";
    EXPECT_EQ(out.find("\xE2\x94\x80"), std::string::npos) << "UTF-8 sent";
}

}  // namespace
}  // namespace e2e
