// A door's limits on a caller through the real binary: so long without a
// key (--idle), and the time the drop file leaves. A few seconds each here;
// the minutes of real doors are the in-process tests' (host/door_limits_test).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

const std::string idle_warning = "No key for 2 seconds: this door closes in 2 seconds. Press a key to stay.";

// The door on the terminal it was started on, standard error in a file.
Options door(const TemporaryFolder& dir, std::vector<std::string> arguments) {
    Options options;
    options.arguments = {"--socket", "0"};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.stderr_path = (dir / "err").string();
    return options;
}

bool last_row_shows(Session& s, const std::string& text) {
    return s.wait_until([&] { return s.screen().row_text(25) == text; });
}

// The warning stands over the title's last row with the bell; then the run
// ends: status 1, which limit on standard error, the terminal given back,
// nothing written.
TEST(DoorLimits, AnIdleCallerIsWarnedThenTheRunEnds) {
    TemporaryFolder dir;
    Session s(door(dir, {"--idle", "4"}));
    ASSERT_TRUE(s.wait_for_text("Quorvane Application"));
    ASSERT_TRUE(last_row_shows(s, idle_warning)) << s.screen().text();
    EXPECT_TRUE(s.wait_until([&] { return s.screen().bells() == 1; }));
    EXPECT_EQ(s.screen().row_text(2), "Quorvane Application");
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->exited(1)) << end->describe();
    EXPECT_EQ(read_file(dir / "err"), "apply: door closed: no key for 4 seconds\n");
    EXPECT_TRUE(terminal_as_found(s));
    EXPECT_TRUE(s.screen().cursor_visible());
    EXPECT_NE(s.screen().text().find("Quorvane Application"), std::string::npos) << "the screen was not left";
    EXPECT_EQ(s.screen().text().find(idle_warning), std::string::npos) << "the warning was left";
    EXPECT_EQ(dir.entries(), std::set<std::string>{"err"});
}

struct PauseEndedCase {
    const char* name;
    // Typed at the prompt: the way to a report and the exit pause after it.
    std::string typed;
    // The letter's writes and its close fail (error 71): the run time's own report.
    bool write_fault;
    int status;
    std::string failure_line;
};

void PrintTo(const PauseEndedCase& c, std::ostream* out) { *out << c.name; }

class DoorLimitInTheExitPause : public ::testing::TestWithParam<PauseEndedCase> {};

// A limit that ends the exit pause after a report keeps the run's status and
// its line: the limit's line first, then the run's, as a run without the
// limit would have ended.
TEST_P(DoorLimitInTheExitPause, KeepsTheRunsStatusAndLine) {
    const PauseEndedCase& c = GetParam();
    TemporaryFolder dir;
    Options options = door(dir, {"--idle", "4"});
    if (c.write_fault) options.environment = letter_write_fault();
    Session s(options);
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    s.send(c.typed);
    ASSERT_TRUE(s.wait_for_text("Hit any key to return to system")) << s.screen().text();
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->exited(c.status)) << end->describe();
    EXPECT_EQ(read_file(dir / "err"), "apply: door closed: no key for 4 seconds\n" + c.failure_line + "\n");
    EXPECT_TRUE(terminal_as_found(s));
    EXPECT_NE(s.screen().text().find("Hit any key to return to system"), std::string::npos) << "the screen was not left";
}

INSTANTIATE_TEST_SUITE_P(
    Reports, DoorLimitInTheExitPause,
    ::testing::Values(
        PauseEndedCase{"Break", "board.app\rDana\x03", false, 1, "apply: break: no letter written"},
        PauseEndedCase{"UntrappedError", "board.app\r" + typed_answers(), true, 2,
                       "apply: cannot write board.app: writing BOARD.APP failed (No medium found, error 71)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A door on its terminal with standard input from a pipe that stays open and
// silent: the limit ends the wait for the next line, and the notes of the
// lines read so far still follow its line.
TEST(DoorLimits, KeepTheNotesOfRedirectedInput) {
    TemporaryFolder dir;
    const std::string fifo = (dir / "answers").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    // The door's terminal is standard output's.
    Options options = door(dir, {"--idle", "4"});
    options.arguments = {"--socket", "1", "--idle", "4"};
    options.stdin_path = fifo;
    Session s(options);
    ASSERT_TRUE(s.wait_for_text("Quorvane Application"));
    s.key("x");
    const std::string typed = "board.app\rD\u20ACna\r";
    ASSERT_EQ(::write(writer, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    const std::optional<Ending> end = s.wait_exit();
    ::close(writer);
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->exited(1)) << end->describe();
    EXPECT_EQ(read_file(dir / "err"),
              "apply: door closed: no key for 4 seconds\n"
              "apply: standard input line 2: character U+20AC cannot be typed in code page 437: left out\n");
    EXPECT_TRUE(terminal_as_found(s));
}

// A key after the warning clears it, giving the form's last row back, and
// acts as usual; the run goes on to its letter.
TEST(DoorLimits, AKeyAfterTheWarningKeepsTheRunGoing) {
    TemporaryFolder dir;
    Session s(door(dir, {"--idle", "4"}));
    ASSERT_TRUE(reach_form(s, "board.app")) << s.screen().text();
    const std::string last_row = s.screen().row_text(25);
    ASSERT_TRUE(last_row_shows(s, idle_warning)) << s.screen().text();
    s.send("Dana");
    ASSERT_TRUE(last_row_shows(s, last_row)) << s.screen().row_text(25);
    ASSERT_TRUE(cursor_at(s, first_field_row, answer_column + 4));
    EXPECT_EQ(s.screen().span(first_field_row, answer_column, answer_column + 3), "Dana");
    std::string rest(1, '\r');
    for (std::size_t i = 1; i < answers.size(); ++i) {
        rest.append(answers[i]);
        rest += '\r';
    }
    s.send(rest);
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->exited(0)) << end->describe() << read_file(dir / "err");
    EXPECT_TRUE(std::filesystem::exists(dir / "BOARD.APP"));
}

// The drop file's time left (WWIV's DOOR32.SYS says seconds): warned
// half-way, as under 2 minutes; a key clears the warning and buys no time.
TEST(DoorLimits, TheTimeLeftWarnsThenEndsTheRunWhateverIsTyped) {
    TemporaryFolder dir;
    write_file(dir / "door32.sys", "0\n-1\n38400\nWWIV 5.9.0\n1\nAnn Example\nann\n30\n4\n1\n2\n");
    Session s(door(dir, {"--dropfile", (dir / "door32.sys").string()}));
    ASSERT_TRUE(reach_prompt(s));
    ASSERT_TRUE(last_row_shows(s, "Your time on the board is nearly up: this door closes in 2 seconds."))
        << s.screen().text();
    s.send("b");
    ASSERT_TRUE(last_row_shows(s, ""));
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running";
    EXPECT_TRUE(end->exited(1)) << end->describe();
    EXPECT_EQ(read_file(dir / "err"), "apply: door closed: the caller's time left (4 seconds) ran out\n");
    EXPECT_TRUE(terminal_as_found(s));
    EXPECT_TRUE(s.screen().cursor_visible());
}

}  // namespace
}  // namespace e2e
