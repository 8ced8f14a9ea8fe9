// The real binary with its standard input from a file of awkward bytes: the
// title screen's key from the terminal, the rest from the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

// The program in a scratch directory, its standard input a file there.
struct InputRun {
    TemporaryFolder dir;
    std::unique_ptr<Session> session;

    // Runs with `bytes` as standard input, past the title screen, to its end.
    std::optional<Ending> run(const std::string& bytes) {
        write_file(dir / "input", bytes);
        Options options;
        options.stdin_path = (dir / "input").string();
        session = std::make_unique<Session>(options);
        if (!session->wait_for_text("Quorvane Application")) return std::nullopt;
        session->key("x");
        return session->wait_exit();
    }
};

TEST(StandardInput, EndingInsideAFieldIsReportedAs62WithoutALetter) {
    InputRun run;
    const std::optional<Ending> end = run.run("board.app\r\nDana\rWexler\nCedar Run\r\nHal");
    Session* s = run.session.get();
    ASSERT_TRUE(end) << "still running\n" << s->screen().text();
    EXPECT_TRUE(end->exited(2)) << end->describe();
    // The fourth field, row 7: the text so far, the report right behind it
    // (the lines standard error gets on the terminal afterwards may scroll it up).
    const int row = 7 - s->screen().scrolled_lines();
    EXPECT_EQ(s->screen().span(row, 21, 74), "HalAn error has occured, Abnormal program termination.");
    EXPECT_EQ(s->screen().row_text(row + 1).substr(0, 42), "Please give this number to the author: 62 ");
    EXPECT_TRUE(terminal_as_found(*s));
    EXPECT_EQ(run.dir.entries(), std::set<std::string>{"input"});
}

TEST(StandardInput, BinaryBytesAndOverlongLinesStillMakeALetter) {
    InputRun run;
    std::string bytes = "board.app\r";
    bytes += std::string("N\0L\xFD\xFE", 5) + "\n";  // NUL enters 254, 253 is kept, 254 rings
    bytes += std::string(300, 'x') + "\r\n";            // 240 kept, then the last 12
    for (int field = 3; field <= 16; ++field) bytes += "\x1b\x01\x7F" + std::to_string(field) + "\r";
    const std::optional<Ending> end = run.run(bytes);
    Session* s = run.session.get();
    ASSERT_TRUE(end) << "still running\n" << s->screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe();
    EXPECT_TRUE(terminal_as_found(*s));
    const std::string letter = read_file(run.dir / "BOARD.APP");
    EXPECT_NE(letter.find("SysOp First Name   : N\xFEL\xFD\r\n"), std::string::npos) << letter;
    EXPECT_NE(letter.find("SysOp Last Name    : " + std::string(252, 'x') + "\r\n"), std::string::npos) << letter;
    EXPECT_NE(letter.find("Hub?               : \x01\x7F" "16\r\n"), std::string::npos) << letter;
}

// Standard input from a pipe that stalls inside a line: its writer holds it
// open and sends nothing more.
struct StalledPipe {
    TemporaryFolder dir;
    std::string path = (dir / "answers").string();
    int writer = -1;

    StalledPipe() {
        if (::mkfifo(path.c_str(), 0600) == 0) writer = ::open(path.c_str(), O_RDWR);
    }
    ~StalledPipe() {
        if (writer >= 0) ::close(writer);
    }
    bool feed(std::string_view bytes) const {
        return ::write(writer, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
};

class BreakWhileInputStalls : public ::testing::TestWithParam<bool> {};

// A break ends a run whose line comes from a stalled pipe as any break does
// (status 1, the terminal given back): SIGINT, or Ctrl-C typed at the
// terminal. Other keys typed at the terminal meanwhile are dropped.
TEST_P(BreakWhileInputStalls, EndsTheRunAsABreak) {
    const bool typed = GetParam();
    StalledPipe input;
    ASSERT_GE(input.writer, 0);
    Options options;
    options.stdin_path = input.path;
    Session s(options);
    ASSERT_TRUE(reach_prompt(s));
    s.send("zz");
    ASSERT_TRUE(input.feed("bo"));
    ASSERT_TRUE(s.wait_until([&] { return s.screen().span(2, 2, 4) == "bo "; })) << s.screen().text();
    if (typed) {
        s.key("Ctrl-c");
    } else {
        s.signal(SIGINT);
    }
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(1)) << end->describe();
    EXPECT_EQ(s.screen().span(2, 2, 8), "bo*Brea");
    EXPECT_TRUE(terminal_given_back(s));
    EXPECT_EQ(input.dir.entries(), std::set<std::string>{"answers"});
}

INSTANTIATE_TEST_SUITE_P(Breaks, BreakWhileInputStalls, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CtrlCTyped" : "Interrupt"; });

// Without any terminal, SIGINT while the line stalls is a break too: status 1
// and the reason on standard error.
TEST(BreakWithoutATerminal, WhileInputStallsEndsTheRunAsABreak) {
    StalledPipe input;
    ASSERT_GE(input.writer, 0);
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        ::dup2(::open(input.path.c_str(), O_RDONLY), 0);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(err[1], 2);
        ::close(err[0]);
        if (::chdir(input.dir.path().c_str()) != 0) ::_exit(126);
        ::execl(APPLY_BINARY, APPLY_BINARY, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(err[1]);
    ASSERT_TRUE(input.feed("bo"));
    // Once the run has taken the bytes, it waits inside the line.
    const auto until = std::chrono::steady_clock::now() + 5s;
    for (pollfd p{input.writer, POLLIN, 0}; ::poll(&p, 1, 0) > 0 && std::chrono::steady_clock::now() < until;) {
        ::usleep(10000);
    }
    ::usleep(100000);
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 500 && ended == 0; ++i) {
        ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == 0) ::usleep(10000);
    }
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ::close(err[0]);
        FAIL() << "still running after the break";
    }
    std::string written;
    char buffer[256];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) written.append(buffer, static_cast<std::size_t>(n));
    ::close(err[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(written, "apply: break: no letter written\n");
}

// Keys typed while the program starts, before it sets the terminal up: the
// tty took them under the modes it was found in, and they are read as those
// modes meant them. Each case: the input modes a shell left, what is typed
// before the start, and whether that reaches the form (its Enter an Enter).
struct EarlyKeys {
    const char* name;
    const char* modes;  // for stty
    const char* typed;
    bool enter;
};

class TypedBeforeTheStart : public ::testing::TestWithParam<EarlyKeys> {};

TEST_P(TypedBeforeTheStart, AreReadAsTheModesFoundMeantThem) {
    const EarlyKeys& c = GetParam();
    TemporaryFolder dir;
    Options options;
    options.binary = "/bin/sh";
    options.arguments = {"-c", std::string("stty ") + c.modes + "; echo ready; sleep 0.5; exec " + APPLY_BINARY};
    Session s(options);
    ASSERT_TRUE(s.wait_for_text("ready"));
    s.send(std::string("x") + c.typed);
    if (!c.enter) {
        // The LF typed is the PC's Ctrl-Enter: the name waits for its Enter.
        ASSERT_TRUE(s.wait_until([&] { return cursor_at(s, 2, 11); })) << s.screen().text();
        EXPECT_EQ(s.screen().span(2, 2, 10), "board.app");
        s.send("\r");
    }
    ASSERT_TRUE(s.wait_for_text(last_advert_text)) << s.screen().text();
    if (c.enter) {
        ASSERT_TRUE(cursor_at(s, first_field_row + 1, answer_column)) << s.screen().text();
        EXPECT_EQ(s.screen().span(first_field_row, answer_column, answer_column + 3), "Ann ");
    }
    EXPECT_TRUE(cursor_at(s, c.enter ? first_field_row + 1 : first_field_row, answer_column));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TypedBeforeTheStart,
    ::testing::Values(EarlyKeys{"CrTurnedIntoLf", "icrnl -inlcr -igncr", "board.app\rAnn\r", true},
                      EarlyKeys{"CrKept", "-icrnl -inlcr -igncr", "board.app\rAnn\r", true},
                      EarlyKeys{"LfTurnedIntoCr", "-icrnl inlcr -igncr", "board.app\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
