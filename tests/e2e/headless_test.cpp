// Runs with no terminal at all, as a script or a service starts them: the
// working folder as the system names it, standard input in each odd state,
// and the screen's devices, which have no screen to show the letter on.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

constexpr std::string_view logon_line = "Logon PW           : swordfish\r\n";

// The whole run's input: the name, then the sixteen answers, a line each.
std::vector<std::string> input_lines(std::string_view name) {
    std::vector<std::string> lines{std::string(name) + "\r"};
    for (const std::string_view answer : answers) lines.push_back(std::string(answer) + "\r");
    return lines;
}

struct HeadlessEnding {
    Ending ending;
    std::string error;  // what standard error was told
};

// The real binary in its own session (no controlling terminal), in `folder`,
// with `input` as its standard input (-1: closed) and standard output and
// error into files of `streams`; `meanwhile` runs while it does. `locale`,
// when given, is its LC_ALL.
std::optional<HeadlessEnding> run_headless(const std::filesystem::path& folder, const std::filesystem::path& streams,
                                           int input, const std::function<void()>& meanwhile = {},
                                           const char* locale = nullptr, const char* argument = nullptr) {
    const std::string output = (streams / "output").string();
    const std::string error = (streams / "error").string();
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        if (chdir(folder.c_str()) != 0) _exit(126);
        dup2(open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        if (input >= 0) {
            dup2(input, 0);
        } else {
            close(0);
        }
        signal(SIGPIPE, SIG_DFL);
        if (locale != nullptr) setenv("LC_ALL", locale, 1);
        execl(APPLY_BINARY, APPLY_BINARY, argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (meanwhile) meanwhile();
    const std::optional<int> status = status_within(pid, 10s);
    if (!status) return std::nullopt;
    return HeadlessEnding{Ending{*status}, read_file(error)};
}

// Standard input from a file holding the whole run's input.
int input_file(const std::filesystem::path& streams, std::string_view name) {
    std::string all;
    for (const std::string& line : input_lines(name)) all += line;
    write_file(streams / "input", all);
    return open((streams / "input").c_str(), O_RDONLY | O_CLOEXEC);
}

// The working folder is the system's path, split at "/" alone: a backslash,
// dots or a reserved device name in a folder's name belong to that name.
TEST(HeadlessWorkingFolder, IsTakenAsTheSystemNamesIt) {
    const struct {
        std::string working;
        std::string present;  // made beside it
        std::string typed;
        std::string letter;   // where the letter lands, below the fresh folder
    } cases[] = {
        {"X/a\\b", "X/a/b", "board.app", "X/a\\b/BOARD.APP"},
        {"X/a\\b", "", "board.app", "X/a\\b/BOARD.APP"},
        {"X/a\\b", "X/a/b", "..\\board.app", "X/BOARD.APP"},
        {"X/..\\..", "", "board.app", "X/..\\../BOARD.APP"},
        {"X/nul", "", "board.app", "X/nul/BOARD.APP"},
        {"X/CON", "", "..\\con\\board.app", "X/CON/BOARD.APP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.working + " + " + c.typed);
        const TemporaryFolder dir;
        const TemporaryFolder streams;
        std::filesystem::create_directories(dir / c.working);
        if (!c.present.empty()) std::filesystem::create_directories(dir / c.present);
        const std::optional<HeadlessEnding> end = run_headless(dir / c.working, streams.path(),
                                                               input_file(streams.path(), c.typed));
        ASSERT_TRUE(end) << "still running";
        EXPECT_TRUE(end->ending.exited(0)) << end->ending.describe() << "\n" << end->error;
        EXPECT_EQ(dir.files(), std::vector<std::string>{c.letter});
        EXPECT_NE(read_file(dir / c.letter).find(logon_line), std::string::npos);
    }
}

// The screen's devices have no screen to show the letter on: a failure the
// caller sees, told at the prompt. Standard output and the null device are
// there as ever.
TEST(HeadlessScreenDevices, AreUnavailable) {
    const struct {
        const char* typed;
        int status;
        std::string_view error;
        std::string_view output;  // what standard output holds
    } cases[] = {
        {"CON", 2, "apply: cannot write CON: there is no such drive or device here (Device unavailable, error 68)\n", ""},
        {"con.app", 2, "apply: cannot write con.app: there is no such drive or device here (Device unavailable, error 68)\n", ""},
        {"SCRN:", 2, "apply: cannot write SCRN:: there is no such drive or device here (Device unavailable, error 68)\n", ""},
        {"scrn:x", 2, "apply: cannot write scrn:x: there is no such drive or device here (Device unavailable, error 68)\n", ""},
        {"sub\\con", 2, "apply: cannot write sub\\con: there is no such drive or device here (Device unavailable, error 68)\n", ""},
        {"cons:", 0, "", "Logon PW           : swordfish\r\n"},
        {"NUL", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const TemporaryFolder dir;
        const TemporaryFolder streams;
        std::filesystem::create_directory(dir / "sub");
        const std::optional<HeadlessEnding> end =
            run_headless(dir.path(), streams.path(), input_file(streams.path(), c.typed));
        ASSERT_TRUE(end) << "still running";
        EXPECT_TRUE(end->ending.exited(c.status)) << end->ending.describe();
        EXPECT_EQ(end->error, c.error);
        const std::string output = read_file(streams / "output");
        if (c.output.empty()) {
            EXPECT_EQ(output, "");
        } else {
            EXPECT_NE(output.find(c.output), std::string::npos) << output;
        }
        EXPECT_TRUE(dir.files().empty());
    }
}

// An answer file that does not fit the form: standard error says, line by
// line, what became of it; the letter is what the screen shows.
TEST(HeadlessAnswerFile, TellsWhatWentWrongByLine) {
    std::string all_answers;
    for (const std::string_view answer : answers) all_answers += std::string(answer) + "\n";
    const std::string fifteen = all_answers.substr(0, all_answers.rfind('\n', all_answers.size() - 2) + 1);
    const struct {
        const char* name;
        std::string input;
        int status;
        std::string letter;  // the letter written, none when empty
        std::string error;
    } cases[] = {
        {"a name line with a comma", "board,app\n" + all_answers + "extra\n", 0, "DANA",
         "apply: standard input line 1: \"board,app\" is not one item, refused with \"Redo from start\"; line 2 "
         "answers the file name in its place\n"},
        {"lines after the last answer", "board.app\n" + all_answers + "extra\n\nlast", 0, "BOARD.APP",
         "apply: standard input line 18: 3 lines left over after the last answer (to line 20), not read\n"},
        {"one line after the last answer", "board.app\r\n" + all_answers + "\r\n", 0, "BOARD.APP",
         "apply: standard input line 18: 1 line left over after the last answer, not read\n"},
        {"a missing line", "board.app\n" + fifteen, 2, "",
         "apply: standard input line 17: no answer to question 16 (Hub?): the input ends after line 16\n"
         "apply: Input past end of file (error 62)\n"},
        {"a last line without its line end", "board.app\n" + fifteen + "Y", 2, "",
         "apply: standard input line 17: no answer to question 16 (Hub?): the input ends in this line, which lacks "
         "its line end\n"
         "apply: Input past end of file (error 62)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryFolder dir;
        const TemporaryFolder streams;
        write_file(streams / "input", c.input);
        const int input = open((streams / "input").c_str(), O_RDONLY | O_CLOEXEC);
        const std::optional<HeadlessEnding> end = run_headless(dir.path(), streams.path(), input);
        close(input);
        ASSERT_TRUE(end) << "still running";
        EXPECT_TRUE(end->ending.exited(c.status)) << end->ending.describe();
        EXPECT_EQ(end->error, c.error);
        EXPECT_EQ(dir.files(), c.letter.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.letter});
    }
}

// In a UTF-8 locale an answer file's UTF-8 lines are the characters they
// spell, as typed: the name and the letter in code page 437, as at the keyboard.
TEST(HeadlessAnswerFile, InUtf8IsReadAsTyped) {
    const struct {
        const char* name;
        const char* locale;
        const char* argument;
        std::string letter;     // its name as the file system spells it
        std::string first_name; // in the letter, code page 437
        std::string error;
    } cases[] = {
        {"UTF-8", "C.UTF-8", nullptr, "\u00e9.APP", "Ren\x82" "e\x9c", ""},
        {"code page 437 asked for", "C.UTF-8", "--input-charset=cp437", "\u251c\u2310.APP", "Ren\xc3\xa9" "e\xc2\xa3",
         ""},
        {"not a UTF-8 locale", "C", nullptr, "\xc3\xa9.APP", "Ren\xc3\xa9" "e\xc2\xa3", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryFolder dir;
        const TemporaryFolder streams;
        std::string all = "\xc3\xa9.app\nRen\xc3\xa9" "e\xc2\xa3\n";
        for (std::size_t i = 1; i < answers.size(); ++i) all += std::string(answers[i]) + "\n";
        write_file(streams / "input", all);
        const int input = open((streams / "input").c_str(), O_RDONLY | O_CLOEXEC);
        const std::optional<HeadlessEnding> end = run_headless(dir.path(), streams.path(), input, {}, c.locale, c.argument);
        close(input);
        ASSERT_TRUE(end) << "still running";
        EXPECT_TRUE(end->ending.exited(0)) << end->ending.describe() << "\n" << end->error;
        EXPECT_EQ(end->error, c.error);
        ASSERT_EQ(dir.files(), std::vector<std::string>{c.letter});
        EXPECT_NE(read_file(dir / c.letter).find("SysOp First Name   : " + c.first_name + "\r\n"), std::string::npos)
            << read_file(dir / c.letter);
    }
}

// A character that code page 437 lacks is left out, as typed, and said.
TEST(HeadlessAnswerFile, InUtf8TellsOfACharacterLeftOut) {
    const TemporaryFolder dir;
    const TemporaryFolder streams;
    std::string all = "board.app\n";
    for (const std::string_view answer : answers) all += std::string(answer) + "\n";
    all.insert(all.find("Wexler"), "\xe2\x82\xac");
    write_file(streams / "input", all);
    const int input = open((streams / "input").c_str(), O_RDONLY | O_CLOEXEC);
    const std::optional<HeadlessEnding> end = run_headless(dir.path(), streams.path(), input, {}, "C.UTF-8");
    close(input);
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->ending.exited(0)) << end->ending.describe();
    EXPECT_EQ(end->error, "apply: standard input line 3: character U+20AC cannot be typed in code page 437: left out\n");
    EXPECT_NE(read_file(dir / "BOARD.APP").find("SysOp Last Name    : Wexler\r\n"), std::string::npos);
}

enum class Feed { at_once, apart, apart_then_gone };

struct StreamCase {
    const char* case_name;
    // Standard input: a pipe, a socket or the input file, or one of these.
    enum class Kind { pipe, socket, file, closed, null_device, folder, write_only } kind;
    bool nonblocking;
    Feed feed;
    int status;
    std::string_view error;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.case_name; }

constexpr std::string_view gone_in_the_form =
    "apply: standard input line 6: no answer to question 5 (Number of Users): the input ends after line 5\n"
    "apply: Input past end of file (error 62)\n";
constexpr std::string_view no_line =
    "apply: standard input line 1: no answer to the file name: the input ends before its first line\n"
    "apply: Input past end of file (error 62)\n";

const StreamCase stream_cases[] = {
    {"NonBlockingPipeFedApart", StreamCase::Kind::pipe, true, Feed::apart, 0, ""},
    {"NonBlockingPipeAtOnce", StreamCase::Kind::pipe, true, Feed::at_once, 0, ""},
    {"NonBlockingPipeGoneInTheForm", StreamCase::Kind::pipe, true, Feed::apart_then_gone, 2, gone_in_the_form},
    {"NonBlockingSocketFedApart", StreamCase::Kind::socket, true, Feed::apart, 0, ""},
    {"NonBlockingFile", StreamCase::Kind::file, true, Feed::at_once, 0, ""},
    {"BlockingPipeFedApart", StreamCase::Kind::pipe, false, Feed::apart, 0, ""},
    {"BlockingSocketGoneInTheForm", StreamCase::Kind::socket, false, Feed::apart_then_gone, 2, gone_in_the_form},
    {"Closed", StreamCase::Kind::closed, false, Feed::at_once, 2, no_line},
    {"NullDevice", StreamCase::Kind::null_device, false, Feed::at_once, 2, no_line},
    {"AFolder", StreamCase::Kind::folder, false, Feed::at_once, 2, no_line},
    {"OpenForWritingOnly", StreamCase::Kind::write_only, false, Feed::at_once, 2, no_line},
};

class HeadlessInput : public ::testing::TestWithParam<StreamCase> {};

// A descriptor set not to block is waited on like any other: only its end
// (or a read the system refuses) is the end of the input.
TEST_P(HeadlessInput, EndsOnlyAtTheEndOfTheInput) {
    const StreamCase& c = GetParam();
    // A program that ended early must fail the feed's write, not end the test.
    signal(SIGPIPE, SIG_IGN);
    const TemporaryFolder dir;
    const TemporaryFolder streams;
    int input = -1;
    int feeder = -1;
    using Kind = StreamCase::Kind;
    if (c.kind == Kind::pipe || c.kind == Kind::socket) {
        int ends[2];
        // The program gets the reading end alone, as standard input.
        ASSERT_EQ(c.kind == Kind::pipe ? pipe2(ends, O_CLOEXEC)
                                       : socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends),
                  0);
        input = ends[0];
        feeder = ends[1];
    } else if (c.kind == Kind::file) {
        input = input_file(streams.path(), "board.app");
    } else if (c.kind == Kind::null_device) {
        input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    } else if (c.kind == Kind::folder) {
        input = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else if (c.kind == Kind::write_only) {
        input = open((streams / "sink").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    }
    if (c.nonblocking) {
        ASSERT_EQ(fcntl(input, F_SETFL, fcntl(input, F_GETFL) | O_NONBLOCK), 0);
    }

    const auto feed = [&] {
        if (feeder < 0) return;
        close(input);
        std::vector<std::string> lines = input_lines("board.app");
        if (c.feed == Feed::apart_then_gone) lines.resize(5);
        for (const std::string& line : lines) {
            if (c.feed != Feed::at_once) std::this_thread::sleep_for(50ms);
            ASSERT_EQ(write(feeder, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        }
        close(feeder);
    };
    const std::optional<HeadlessEnding> end = run_headless(dir.path(), streams.path(), input, feed);
    if (feeder < 0) close(input);
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->ending.exited(c.status)) << end->ending.describe() << "\n" << end->error;
    EXPECT_EQ(end->error, c.error);
    if (c.status == 0) {
        EXPECT_NE(read_file(dir / "BOARD.APP").find(logon_line), std::string::npos);
    } else {
        EXPECT_TRUE(dir.files().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, HeadlessInput, ::testing::ValuesIn(stream_cases),
                         [](const auto& info) { return std::string(info.param.case_name); });

}  // namespace
}  // namespace e2e
