// A door's limits on a caller through the real binary: so long without a
// key (--idle), and the time the drop file leaves. A few seconds each here;
// the minutes of real doors are the in-process tests' (host/door_limits_test).

#include <gtest/gtest.h>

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
