// Signals from outside, the terminal going away, a file-size limit, a low
// limit on open files and a standard output whose reader has gone: the
// terminal is given back as it was found, the screen is right again after a
// resize or a stop, and a run that does not reach the writer leaves no
// application file.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <ostream>
#include <vector>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

enum class Stage { title, prompt, field };

std::string stage_name(Stage stage) {
    switch (stage) {
    case Stage::title:
        return "Title";
    case Stage::prompt:
        return "Prompt";
    case Stage::field:
        break;
    }
    return "Field";
}

void PrintTo(Stage stage, std::ostream* out) { *out << stage_name(stage); }

// Where the typed text of each stage stands, and what it is (the title screen's own text there).
struct Typed {
    int row;
    std::string text;
};

// On the title screen, at the prompt with "BOARD" typed, or in the second
// field with "Wex" typed.
Typed reach(Session& s, Stage stage) {
    if (stage == Stage::title) {
        EXPECT_TRUE(s.wait_for_text("Quorvane Application"));
        return {2, "Quorvane Application"};
    }
    if (stage == Stage::prompt) {
        EXPECT_TRUE(reach_prompt(s));
        s.send("BOARD");
        EXPECT_TRUE(cursor_at(s, 2, 7));
        return {2, "BOARD"};
    }
    EXPECT_TRUE(reach_form(s, "board.app"));
    s.send("Dana\rWex");
    EXPECT_TRUE(cursor_at(s, 5, answer_column + 3));
    return {5, "Wex"};
}

int typed_column(Stage stage) {
    switch (stage) {
    case Stage::title:
        return 1;
    case Stage::prompt:
        return 2;
    case Stage::field:
        break;
    }
    return answer_column;
}

// Every cell's character and colours, and the cursor.
struct Snapshot {
    std::vector<Cell> cells;
    int cursor_row = 0;
    int cursor_column = 0;

    explicit Snapshot(const VtScreen& v) : cursor_row(v.cursor_row()), cursor_column(v.cursor_column()) {
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) cells.push_back(v.cell(row, column));
        }
    }
    bool operator==(const Snapshot& other) const {
        if (cursor_row != other.cursor_row || cursor_column != other.cursor_column) return false;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Cell& a = cells[i];
            const Cell& b = other.cells[i];
            if (a.ch != b.ch || !(a.fg == b.fg) || !(a.bg == b.bg)) return false;
        }
        return true;
    }
};

// CPU time of the children this process has waited for, in milliseconds.
long children_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

struct StageSignal {
    Stage stage;
    int sig;
};

std::string signal_name(int sig) {
    if (sig == SIGRTMAX) return "RTMAX";
    if (sig >= SIGRTMIN) return "RTMIN" + std::to_string(sig - SIGRTMIN);
    return sigabbrev_np(sig);
}

void PrintTo(const StageSignal& c, std::ostream* out) { *out << stage_name(c.stage) << " " << signal_name(c.sig); }

class EndingSignalInStage : public ::testing::TestWithParam<StageSignal> {};

// Every signal whose default ends the process ends the run as that default
// would, with the terminal as it was found and the last screen left; no
// letter is written.
TEST_P(EndingSignalInStage, GivesTheTerminalBackAndLeavesNoFile) {
    const auto [stage, sig] = GetParam();
    TemporaryFolder dir;
    Session s;
    const Typed typed = reach(s, stage);
    s.signal(sig);
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->killed_by(sig)) << end->describe();
    EXPECT_TRUE(terminal_given_back(s));
    const int column = typed_column(stage);
    EXPECT_EQ(s.screen().span(typed.row, column, column + static_cast<int>(typed.text.size()) - 1), typed.text);
    EXPECT_TRUE(dir.entries().empty());
}

std::vector<StageSignal> ending_signals() {
    std::vector<StageSignal> cases;
    for (const Stage stage : {Stage::title, Stage::prompt, Stage::field}) {
        for (const int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
                              SIGSYS, SIGTRAP, SIGSTKFLT, SIGPWR, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
            cases.push_back({stage, sig});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Stages, EndingSignalInStage, ::testing::ValuesIn(ending_signals()), [](const auto& info) {
    return stage_name(info.param.stage) + signal_name(info.param.sig);
});

class CrashSignal : public ::testing::TestWithParam<int> {};

// A crash signal sent while a field is typed: the handler gives the terminal
// back, then the signal acts as it would have (in a sanitized build, the
// sanitizer's report on the screen ends the process instead).
TEST_P(CrashSignal, GivesTheTerminalBackFromTheHandler) {
    const int sig = GetParam();
    TemporaryFolder dir;
    Session s;
    reach(s, Stage::field);
    s.signal(sig);
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running";
    EXPECT_FALSE(end->exited(0)) << end->describe();
    EXPECT_TRUE(terminal_given_back(s));
    EXPECT_TRUE(dir.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashSignal, ::testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT),
                         [](const auto& info) { return signal_name(info.param); });

class InterruptInStage : public ::testing::TestWithParam<Stage> {};

// SIGINT while a line is typed is Ctrl-Break: "*Break*" right after the text,
// the exit pause, exit status 0, no letter.
TEST_P(InterruptInStage, IsCtrlBreakAfterTheTypedText) {
    const Stage stage = GetParam();
    TemporaryFolder dir;
    Session s;
    const Typed typed = reach(s, stage);
    s.key("Home");
    ASSERT_TRUE(cursor_at(s, typed.row, typed_column(stage)));
    s.signal(SIGINT);
    ASSERT_TRUE(s.wait_for_text("Hit any key to return to system")) << s.screen().text();
    const int column = typed_column(stage);
    EXPECT_EQ(s.screen().span(typed.row, column, column + static_cast<int>(typed.text.size()) + 6),
              typed.text + "*Break*");
    // Keys typed during the pause are discarded: the key comes after it.
    ASSERT_TRUE(past_exit_pause(s));
    s.key("y");
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->exited(1)) << end->describe();
    EXPECT_TRUE(terminal_given_back(s));
    EXPECT_TRUE(dir.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Stages, InterruptInStage, ::testing::Values(Stage::prompt, Stage::field),
                         [](const auto& info) { return stage_name(info.param); });

struct PauseSignal {
    bool past_pause;  // while the key is awaited, or during the pause before it
    int sig;
};

void PrintTo(const PauseSignal& c, std::ostream* out) {
    *out << (c.past_pause ? "awaiting the key " : "in the pause ") << signal_name(c.sig);
}

class EndingSignalAtExitPause : public ::testing::TestWithParam<PauseSignal> {};

// After Ctrl-Break, during the exit pause or while its key is awaited, an
// ending signal still ends the run as its default does, the terminal given
// back and the report left on screen.
TEST_P(EndingSignalAtExitPause, GivesTheTerminalBack) {
    const auto [past_pause, sig] = GetParam();
    TemporaryFolder dir;
    Session s;
    reach(s, Stage::field);
    s.signal(SIGINT);
    ASSERT_TRUE(s.wait_for_text("Hit any key to return to system")) << s.screen().text();
    if (past_pause) {
        ASSERT_TRUE(past_exit_pause(s));
    }
    s.signal(sig);
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->killed_by(sig)) << end->describe();
    EXPECT_TRUE(terminal_given_back(s));
    EXPECT_EQ(s.screen().span(5, answer_column, answer_column + 9), "Wex*Break*");
    EXPECT_TRUE(dir.entries().empty());
}

std::vector<PauseSignal> pause_signals() {
    std::vector<PauseSignal> cases;
    for (const bool past_pause : {false, true}) {
        for (const int sig : {SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGRTMIN}) cases.push_back({past_pause, sig});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Moments, EndingSignalAtExitPause, ::testing::ValuesIn(pause_signals()),
                         [](const auto& info) {
                             return (info.param.past_pause ? "AwaitingTheKey" : "InThePause") +
                                    signal_name(info.param.sig);
                         });

struct HangUpCase {
    Stage stage;
    bool hangup_ignored;
};

void PrintTo(const HangUpCase& c, std::ostream* out) {
    *out << stage_name(c.stage) << (c.hangup_ignored ? ", SIGHUP ignored" : "");
}

class HangUpInStage : public ::testing::TestWithParam<HangUpCase> {};

// The pty's other side closed while a line is typed: the run ends, as SIGHUP
// does or (SIGHUP found ignored) with status 129 once the terminal fails it,
// and writes no letter. The CPU time of the whole run is recorded (cpu_ms).
TEST_P(HangUpInStage, EndsTheRunWithoutALetter) {
    const auto [stage, ignored] = GetParam();
    TemporaryFolder dir;
    Options options;
    options.ignore_hangup = ignored;
    Session s(options);
    reach(s, stage);
    const long cpu_before = children_cpu_ms();
    s.hang_up();
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running";
    if (ignored) {
        EXPECT_TRUE(end->exited(128 + SIGHUP)) << end->describe();
    } else {
        EXPECT_TRUE(end->killed_by(SIGHUP)) << end->describe();
    }
    RecordProperty("cpu_ms", static_cast<int>(children_cpu_ms() - cpu_before));
    EXPECT_TRUE(dir.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Stages, HangUpInStage,
                         ::testing::Values(HangUpCase{Stage::prompt, false}, HangUpCase{Stage::prompt, true},
                                           HangUpCase{Stage::field, false}, HangUpCase{Stage::field, true}),
                         [](const auto& info) {
                             return stage_name(info.param.stage) + (info.param.hangup_ignored ? "HangupIgnored" : "");
                         });

// The rest of the form after "Wex" in the second field: the letter comes out
// as if nothing had happened in between.
void finish_form(Session& s, const TemporaryFolder& dir) {
    std::string rest = "ler\r";
    for (int field = 3; field <= 16; ++field) rest += "answer " + std::to_string(field) + "\r";
    s.send(rest);
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe();
    EXPECT_TRUE(terminal_given_back(s));
    const std::string letter = read_file(dir / "BOARD.APP");
    EXPECT_NE(letter.find("SysOp First Name   : Dana\r\nSysOp Last Name    : Wexler\r\nBBS Name           : answer 3\r\n"),
              std::string::npos)
        << letter;
    EXPECT_NE(letter.find("Hub?               : answer 16\r\n"), std::string::npos) << letter;
}

TEST(FieldEntry, ShrinkingTheWindowAndBackRepaintsTheFormAndTheTypedText) {
    TemporaryFolder dir;
    Session s;
    reach(s, Stage::field);
    const Snapshot before(s.screen());
    s.resize(20, 60);
    ASSERT_TRUE(s.wait_for_text("80x25 needed")) << s.screen().text();
    s.resize(25, 80);
    ASSERT_TRUE(s.wait_until([&] { return Snapshot(s.screen()) == before; })) << s.screen().text();
    EXPECT_TRUE(s.screen().cursor_visible());
    finish_form(s, dir);
}

TEST(FieldEntry, StopAndContinueFromOutsideGiveTheTerminalBackAndRepaint) {
    TemporaryFolder dir;
    Options options;
    options.job_control = true;
    Session s(options);
    reach(s, Stage::field);
    const Snapshot before(s.screen());
    s.signal(SIGTSTP);
    ASSERT_TRUE(s.wait_until([&] { return same_modes(s.modes(), s.modes_before()); })) << "modes not given back";
    // The bytes that show the cursor again went out before the modes were restored.
    EXPECT_TRUE(s.wait_until([&] { return s.screen().cursor_visible(); }));
    s.screen().write("\033[H\033[2Jshell was here");
    // As a shell does, continue it once it has stopped.
    ASSERT_TRUE(s.wait_until([&] { return s.stopped(); })) << "never stopped";
    s.signal(SIGCONT);
    ASSERT_TRUE(s.wait_until([&] { return Snapshot(s.screen()) == before; })) << s.screen().text();
    EXPECT_FALSE(same_modes(s.modes(), s.modes_before())) << "not raw again";
    finish_form(s, dir);
}

// Modes the shell sets while the run is stopped (stty erase ^H -echoctl,
// say) are the ones the run gives back when it ends.
TEST(FieldEntry, ModesSetWhileStoppedAreTheOnesGivenBack) {
    TemporaryFolder dir;
    Options options;
    options.job_control = true;
    Session s(options);
    reach(s, Stage::field);
    s.signal(SIGTSTP);
    ASSERT_TRUE(s.wait_until([&] { return s.stopped(); })) << "never stopped";
    termios shell = s.modes();
    shell.c_cc[VERASE] = 0x08;
    shell.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
    s.set_modes(shell);
    s.signal(SIGCONT);
    ASSERT_TRUE(s.wait_until([&] { return !same_modes(s.modes(), shell); })) << "not raw again";
    s.signal(SIGTERM);
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->killed_by(SIGTERM)) << end->describe();
    EXPECT_TRUE(same_modes(s.modes(), shell)) << describe_modes(s.modes()) << ", set " << describe_modes(shell);
}

// A file-size limit of 1024 bytes on a letter of 1388: the disk is full at
// the close, after two buffers. The program's report shows 61, the file holds
// the two buffers, the terminal is given back.
TEST(ApplicationWriter, FileSizeLimitIsAFullDisk) {
    TemporaryFolder dir;
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    const rlimit limit{1024, previous.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    Session s;  // the program inherits the limit
    setrlimit(RLIMIT_FSIZE, &previous);
    ASSERT_TRUE(reach_prompt(s));
    std::string typed = "board.app\r";
    for (int field = 0; field < 16; ++field) typed += std::string(60, static_cast<char>('a' + field)) + "\r";
    s.send(typed);
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(2)) << end->describe();
    EXPECT_EQ(s.screen().row_text(10).substr(0, 51), "An error has occured, Abnormal program termination.");
    EXPECT_EQ(s.screen().row_text(11).substr(0, 41), "Please give this number to the author: 61");
    EXPECT_TRUE(terminal_given_back(s));
    EXPECT_EQ(dir.entries(), std::set<std::string>{"BOARD.APP"});
    const std::string letter = read_file(dir / "BOARD.APP");
    EXPECT_EQ(letter.size(), 1024u);
    EXPECT_TRUE(letter.starts_with("Dear Coordinator:\r\n")) << letter;
}

// Standard output a pipe whose reader has gone, as in `sh -c 'apply | true'`;
// the shell says how the program ended.
Options reader_gone() {
    Options options;
    options.binary = "/bin/sh";
    options.arguments = {"-c", R"({ "$0"; echo "apply ended: $?" >&2; } | true)", APPLY_BINARY};
    return options;
}

// The copies of the typed lines find no reader and are dropped; the run goes
// on, the letter is written and the terminal given back.
TEST(StandardOutputReaderGone, LosesOnlyTheCopiesOfTheTypedLines) {
    TemporaryFolder dir;
    Session s(reader_gone());
    ASSERT_TRUE(reach_form(s, "board.app"));
    s.send("Dana\rWex");
    ASSERT_TRUE(cursor_at(s, 5, answer_column + 3));
    finish_form(s, dir);
    EXPECT_NE(s.screen().text().find("apply ended: 0"), std::string::npos) << s.screen().text();
}

// The letter itself written to standard output (the name CONS:) is a device
// that failed: the program's report with 57, the terminal given back.
TEST(StandardOutputReaderGone, ALetterToItIsAFailedDevice) {
    TemporaryFolder dir;
    Session s(reader_gone());
    ASSERT_TRUE(reach_form(s, "cons:"));
    std::string answers;
    for (int field = 1; field <= 16; ++field) answers += "answer " + std::to_string(field) + "\r";
    s.send(answers);
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_EQ(s.screen().row_text(11).substr(0, 41), "Please give this number to the author: 57") << s.screen().text();
    EXPECT_TRUE(terminal_given_back(s));
    const std::string text = s.screen().text();
    EXPECT_NE(text.find("apply ended: "), std::string::npos) << text;
    EXPECT_EQ(text.find("apply ended: 141"), std::string::npos) << "ended by SIGPIPE";
    EXPECT_TRUE(dir.entries().empty());
}

// A limit on open files: set by the harness for the program alone, or by
// prlimit as a user types it.
struct FilesLimit {
    int limit;
    bool by_prlimit;
};

void PrintTo(const FilesLimit& c, std::ostream* out) {
    *out << (c.by_prlimit ? "prlimit --nofile=" : "limit ") << c.limit;
}

class OpenFilesLimit : public ::testing::TestWithParam<FilesLimit> {};

// Too few descriptors for the terminal and the signal pipe that gives it back
// (4: the pipe's second end does not open; 5: the pipe opens, the terminal does
// not): one line on standard error, status 2, the terminal untouched.
TEST_P(OpenFilesLimit, IsSaidBeforeTheTerminalIsTouched) {
    const auto [limit, by_prlimit] = GetParam();
    Options options;
    if (by_prlimit) {
        options.binary = "/usr/bin/prlimit";
        options.arguments = {"--nofile=" + std::to_string(limit), APPLY_BINARY};
    } else {
        options.open_files_limit = limit;
    }
    Session s(options);
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(2)) << end->describe();
    EXPECT_EQ(s.output(), "apply: cannot set up the terminal: Too many open files\r\n");
    EXPECT_TRUE(terminal_as_found(s));
}

INSTANTIATE_TEST_SUITE_P(Descriptors, OpenFilesLimit,
                         ::testing::Values(FilesLimit{4, false}, FilesLimit{5, false}, FilesLimit{5, true}),
                         [](const auto& info) {
                             return (info.param.by_prlimit ? "Prlimit" : "Limit") + std::to_string(info.param.limit);
                         });

}  // namespace
}  // namespace e2e
