// How each ending of a run looks to whoever started it: the exit status, and
// the one line on standard error when that is not where the screen is drawn.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

struct EndingCase {
    const char* case_name;
    // What is typed after the title screen, or read from standard input.
    std::string input;
    // The input comes from a file in the terminal too (the title key is typed).
    bool input_from_file;
    // The letter's writes and its sync fail (error 71), and so does the close
    // after the program's report: the run time's own report follows.
    bool write_fault;
    int status;
    // On standard error when it is not the screen; nothing after a letter
    // (which is told on the screen). After an error report, on the screen too.
    std::string_view line;
    // What standard error is told of standard input's lines, before that
    // line, wherever standard error is.
    std::string_view notes = "";
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.case_name; }

std::string whole_form(std::string_view name) { return std::string(name) + "\r" + typed_answers(); }

const EndingCase endings[] = {
    {"Written", whole_form("board.app"), false, false, 0, ""},
    {"EmptyName", "\r", false, false, 1, "apply: empty file name: no letter written"},
    {"Break", "board.app\rDana\x03", false, false, 1, "apply: break: no letter written"},
    {"TrappedError", whole_form("board.a.app"), false, false, 2,
     "apply: cannot write board.a.app: the name breaks the PC's rules for file names (Bad file name, error 64)"},
    {"UntrappedError", whole_form("board.app"), false, true, 2,
     "apply: cannot write board.app: writing BOARD.APP failed (No medium found, error 71)"},
    {"EndOfInput", "board.app\rDana\rWex", true, false, 2, "apply: Input past end of file (error 62)",
     "apply: standard input line 3: no answer to question 2 (SysOp Last Name): the input ends in this line, which "
     "lacks its line end\n"},
};

const std::string untrapped_report = "Disk not ready in line 5802 of module APPLY    at address ";

std::vector<std::string> fault_environment(const EndingCase& c) {
    return c.write_fault ? letter_write_fault() : std::vector<std::string>{};
}

// Where the run leaves the terminal's cursor, and whether the screen scrolled.
struct Left {
    int cursor_row = 0;
    int cursor_column = 0;
    int scrolled_lines = 0;
    // The lowest row that is not blank.
    int lowest_row = 0;
    std::string text;
};

// The run in a pseudo-terminal; standard error is the terminal unless
// `error_path` is given.
std::optional<Ending> run_in_terminal(const EndingCase& c, const TemporaryFolder& dir, const std::string& error_path,
                                      std::string& screen, Left* left = nullptr) {
    Options options;
    options.environment = fault_environment(c);
    options.stderr_path = error_path;
    if (c.input_from_file) {
        write_file(dir / "input", c.input);
        options.stdin_path = (dir / "input").string();
    }
    Session s(options);
    if (c.input_from_file) {
        // Input that is waiting is read at once: the prompt may never be drawn on its own.
        if (!s.wait_for_text("Quorvane Application")) return std::nullopt;
        s.key("x");
    } else {
        if (!reach_prompt(s)) return std::nullopt;
        s.send(c.input);
    }
    // A run-time report ends with the exit pause, which waits for a key.
    const std::string_view pause = "Hit any key to return to system";
    s.wait_until([&] { return !s.running() || s.screen().text().find(pause) != std::string::npos; });
    screen = s.screen().text();
    if (screen.find(pause) != std::string::npos && past_exit_pause(s)) s.key("x");
    std::optional<Ending> end = s.wait_exit();
    if (end) {
        EXPECT_TRUE(terminal_given_back(s));
    }
    if (left != nullptr) {
        const VtScreen& v = s.screen();
        *left = {v.cursor_row(), v.cursor_column(), v.scrolled_lines(), 0, v.text()};
        for (int row = 1; row <= 25; ++row) {
            if (v.row_text(row).find_first_not_of(' ') != std::string::npos) left->lowest_row = row;
        }
    }
    // On the drawn screen only where the letter went, or the notes on the
    // input and an error's line, after the terminal is given back, when
    // standard error is the screen.
    const std::string& out = s.output();
    const std::size_t told = out.find("apply:");
    std::string expected = c.status == 0 ? "apply: letter written to BOARD.APP\n"
                           : c.status == 2 ? std::string(c.notes) + std::string(c.line) + "\n"
                                           : std::string(c.notes);
    if (!error_path.empty()) expected.clear();
    for (std::size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2) expected.insert(at, "\r");
    if (expected.empty()) {
        EXPECT_EQ(told, std::string::npos) << "a line on the drawn screen";
    } else if (told == std::string::npos || told < out.rfind("\033[?7h")) {
        ADD_FAILURE() << "standard error's lines are not told after the terminal is given back";
    } else {
        EXPECT_EQ(out.substr(told), expected);
    }
    return end;
}

// The run with no terminal at all: its own session, standard input from a
// file, standard output and error into files, or standard error a pipe whose
// reader has gone.
std::optional<Ending> run_without_terminal(const EndingCase& c, const TemporaryFolder& dir,
                                           bool error_reader_gone = false) {
    write_file(dir / "input", c.input);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    for (const std::string& extra : fault_environment(c)) environment.push_back(extra);
    int error_pipe[2] = {-1, -1};
    if (error_reader_gone) {
        if (pipe(error_pipe) != 0) return std::nullopt;
        close(error_pipe[0]);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        dup2(open((dir / "input").c_str(), O_RDONLY), 0);
        dup2(open((dir / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(error_reader_gone ? error_pipe[1] : open((dir / "error").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        // As a shell starts it: a write to the gone reader would kill it.
        signal(SIGPIPE, SIG_DFL);
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(APPLY_BINARY), nullptr};
        execve(APPLY_BINARY, argv, envp.data());
        _exit(127);
    }
    if (error_reader_gone) close(error_pipe[1]);
    const std::optional<int> status = status_within(pid, 10s);
    if (!status) return std::nullopt;
    return Ending{*status};
}

std::string line_for(const EndingCase& c) {
    return std::string(c.notes) + (c.line.empty() ? "" : std::string(c.line) + "\n");
}

class RunEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(RunEnding, InATerminalTellsItsStatusAndNothingOnTheScreensStandardError) {
    const EndingCase& c = GetParam();
    TemporaryFolder dir;
    std::string screen;
    const std::optional<Ending> end = run_in_terminal(c, dir, "", screen);
    ASSERT_TRUE(end) << "still running\n" << screen;
    EXPECT_TRUE(end->exited(c.status)) << end->describe() << "\n" << screen;
    EXPECT_EQ(screen.find(untrapped_report) != std::string::npos, c.write_fault) << screen;
}

TEST_P(RunEnding, InATerminalWithStandardErrorElsewhereTellsItThere) {
    const EndingCase& c = GetParam();
    TemporaryFolder dir;
    std::string screen;
    const std::optional<Ending> end = run_in_terminal(c, dir, (dir / "error").string(), screen);
    ASSERT_TRUE(end) << "still running\n" << screen;
    EXPECT_TRUE(end->exited(c.status)) << end->describe() << "\n" << screen;
    EXPECT_EQ(read_file(dir / "error"), line_for(c));
}

TEST_P(RunEnding, WithoutATerminalTellsItsStatusAndStandardError) {
    const EndingCase& c = GetParam();
    TemporaryFolder dir;
    const std::optional<Ending> end = run_without_terminal(c, dir);
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->exited(c.status)) << end->describe();
    EXPECT_EQ(read_file(dir / "error"), line_for(c));
    // With standard output redirected the run time's report goes there.
    EXPECT_EQ(read_file(dir / "output").find(untrapped_report) != std::string::npos, c.write_fault)
        << read_file(dir / "output");
    EXPECT_EQ(dir.entries().contains("BOARD.APP"), c.status == 0 || c.write_fault);
}

TEST_P(RunEnding, WithoutATerminalAndStandardErrorsReaderGoneStillTellsItsStatus) {
    const EndingCase& c = GetParam();
    TemporaryFolder dir;
    const std::optional<Ending> end = run_without_terminal(c, dir, true);
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->exited(c.status)) << end->describe();
}

// A run that ends without its letter hands the terminal over below what it
// drew, so that the shell's prompt comes under the form, every cell as it
// stood: the screen at the exit pause is the screen left. The writer's
// cleared screen keeps its cursor on row 23.
TEST_P(RunEnding, InATerminalLeavesTheCursorBelowWhatItDrew) {
    const EndingCase& c = GetParam();
    TemporaryFolder dir;
    std::string screen;
    Left left;
    const std::optional<Ending> end = run_in_terminal(c, dir, (dir / "error").string(), screen, &left);
    ASSERT_TRUE(end) << "still running\n" << screen;
    EXPECT_EQ(left.cursor_row, c.status == 0 ? 23 : left.lowest_row + 1) << left.text;
    EXPECT_EQ(left.cursor_column, 1);
    EXPECT_EQ(left.scrolled_lines, 0);
    if (screen.find("Hit any key to return to system") != std::string::npos) {
        EXPECT_EQ(left.text, screen);
    }
    // Nothing is drawn below the form's footer on row 22.
    if (left.text.find("CTRL-BREAK EXIT") != std::string::npos) {
        EXPECT_EQ(left.cursor_row, 23) << left.text;
    }
}

// A standard error past the file-size limit, as in `setsid -w prlimit
// --fsize=1024 apply < /dev/null 2>> apply.log` with a log over the limit:
// the line is lost, the status is the run's (until now SIGXFSZ, given back
// before the line was written, ended the process: status 153).
TEST(StandardErrorPastTheFileSizeLimit, LosesTheLineNotTheStatus) {
    TemporaryFolder dir;
    const std::string log(2000, 'l');
    write_file(dir / "apply.log", log);
    Options options;
    options.binary = "/bin/sh";
    options.arguments = {"-c",
                         R"(setsid -w prlimit --fsize=1024 "$0" < /dev/null > output 2>> apply.log; echo $? > status)",
                         APPLY_BINARY};
    Session s(options);
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running";
    EXPECT_EQ(read_file(dir / "status"), "2\n");
    EXPECT_TRUE(read_file(dir / "apply.log") == log) << "the log was written to";
}

INSTANTIATE_TEST_SUITE_P(Endings, RunEnding, ::testing::ValuesIn(endings),
                         [](const auto& info) { return std::string(info.param.case_name); });

}  // namespace
}  // namespace e2e
