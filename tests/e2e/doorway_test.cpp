// SyncTERM's doorway mode on an ANSI-BBS terminal: asked for when the
// terminal answers the title's question as CTerm, its NUL + scan code keys
// then the PC's own, and switched off at every ending; never for a terminal
// that answers otherwise, late or not at all.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

const std::string identity_question = "\033[c";
const std::string cterm_reply = "\033[=67;84;101;114;109;49;46;51;49;56c";
const std::string doorway_on = "\033[=255h";
const std::string doorway_off = "\033[=255l";

// A SyncTERM caller's terminal; `reply` to the question what it is (none
// when empty and `answers`, libvterm's own otherwise).
Options bbs_terminal(bool answers, const std::string& reply) {
    Options options;
    options.term = "syncterm";
    if (answers) options.answers = {{identity_question, reply}};
    return options;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A PC extended key as doorway mode sends it.
std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

std::string field(Session& s) { return s.screen().span(first_field_row, answer_column, answer_column + 15); }

TEST(DoorwayMode, ACTermTerminalGetsItAndItsKeysMoveByWordsAndEraseToTheEnd) {
    TemporaryFolder dir;
    Session s(bbs_terminal(true, cterm_reply));
    ASSERT_TRUE(reach_form(s, "x.app")) << s.screen().text();
    EXPECT_EQ(count(s.output(), doorway_on), 1u);
    EXPECT_EQ(s.output().find(identity_question), s.output().rfind(identity_question)) << "asked more than once";
    s.send("one two three");
    ASSERT_TRUE(s.wait_until([&] { return field(s) == "one two three   "; })) << field(s);
    s.send(scan(115));  // Ctrl-Left: to the start of "three"
    ASSERT_TRUE(cursor_at(s, first_field_row, answer_column + 8));
    s.send(scan(115) + scan(115) + scan(116));  // back to "one", on to "two"
    ASSERT_TRUE(cursor_at(s, first_field_row, answer_column + 4));
    s.send(scan(117));  // Ctrl-End: erased to the end
    ASSERT_TRUE(s.wait_until([&] { return field(s) == "one             "; })) << field(s);
    // Home (71) and typing over; CR alone is Enter, the NUL after it a key's start.
    s.send(scan(71) + "X\r" + scan(71));
    ASSERT_TRUE(cursor_at(s, first_field_row + 1, answer_column));
    EXPECT_EQ(field(s), "Xne             ");
}

// Over a telnet caller's socket, SyncTERM's usual way in: the same; the
// caller sends in binary, where Enter is a bare CR and a NUL after it is a
// key's lead (Home), and nothing the door sends holds a NUL.
TEST(DoorwayMode, OverATelnetCallersSocket) {
    TemporaryFolder dir;
    Options options;
    options.socket = Options::Socket{};
    options.arguments = {"--socket", std::to_string(options.socket->fd)};
    options.cp437 = true;
    options.answers = {{identity_question, cterm_reply}};
    Session s(options);
    ASSERT_TRUE(reach_form(s, "x.app")) << s.screen().text();
    s.send("one two" + scan(115) + scan(117));  // Ctrl-Left, Ctrl-End
    ASSERT_TRUE(s.wait_until([&] { return field(s) == "one             "; })) << field(s);
    s.send("\r" + scan(71) + "X");  // Enter, Home on the next field, X
    ASSERT_TRUE(s.wait_until([&] {
        return s.screen().span(first_field_row + 1, answer_column, answer_column + 1) == "X ";
    })) << s.screen().text();
    s.signal(SIGTERM);
    ASSERT_TRUE(s.wait_exit());
    const std::string& out = s.output();
    ASSERT_NE(out.find(doorway_on), std::string::npos);
    EXPECT_GT(out.rfind(doorway_off), out.rfind(doorway_on));
    EXPECT_FALSE(s.caller().nul_seen());
}

// Each way a run ends switches doorway mode off after the last thing drawn.
struct DoorwayEndingCase {
    const char* name;
    std::function<void(Session&)> end;
    int status;  // -1: ended by the signal sent
    std::vector<std::string> arguments = {};
};

void PrintTo(const DoorwayEndingCase& e, std::ostream* out) { *out << e.name; }

class DoorwayEnding : public ::testing::TestWithParam<DoorwayEndingCase> {};

TEST_P(DoorwayEnding, SwitchesItOff) {
    TemporaryFolder dir;
    Options options = bbs_terminal(true, cterm_reply);
    options.arguments = GetParam().arguments;
    Session s(options);
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    GetParam().end(s);
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running";
    if (GetParam().status >= 0) {
        EXPECT_TRUE(end->exited(GetParam().status)) << end->describe();
    }
    const std::string& out = s.output();
    ASSERT_NE(out.find(doorway_on), std::string::npos);
    EXPECT_GT(out.rfind(doorway_off), out.rfind(doorway_on)) << "doorway mode left on";
    EXPECT_TRUE(terminal_as_found(s));
}

// Past the exit pause that a report leaves, with a key.
void through_exit_pause(Session& s) {
    ASSERT_TRUE(s.wait_for_text("Hit any key to return to system")) << s.screen().text();
    ASSERT_TRUE(past_exit_pause(s));
    s.send("y");
}

INSTANTIATE_TEST_SUITE_P(
    Endings, DoorwayEnding,
    ::testing::Values(
        DoorwayEndingCase{"Letter", [](Session& s) { s.send("board.app\r" + typed_answers()); }, 0},
        DoorwayEndingCase{"Break",
                [](Session& s) {
                    s.send("board.app\rDana\x03");
                    through_exit_pause(s);
                },
                1},
        DoorwayEndingCase{"Report", [](Session& s) { s.send("board.a.app\r"); }, 2},
        DoorwayEndingCase{"SignalInTheExitPause",
                [](Session& s) {
                    s.send("board.app\rDana\x03");
                    ASSERT_TRUE(s.wait_for_text("Hit any key to return to system"));
                    ASSERT_TRUE(past_exit_pause(s));
                    s.signal(SIGTERM);
                },
                -1},
        DoorwayEndingCase{"Signal", [](Session& s) { s.signal(SIGTERM); }, -1},
        DoorwayEndingCase{"HangUpSignal", [](Session& s) { s.signal(SIGHUP); }, -1},
        DoorwayEndingCase{"IdleLimit", [](Session&) {}, 1, {"--socket", "0", "--idle", "2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A terminal that is not CTerm, that does not answer, or answers only after
// the title gets neither switch; the title turns meanwhile, and a late reply
// types nothing.
TEST(DoorwayMode, NeitherSwitchForAnotherTerminalOneThatDoesNotAnswerOrALateReply) {
    const struct {
        const char* what;
        Options options;
        bool late_reply;
    } cases[] = {
        {"libvterm's own answer", bbs_terminal(false, ""), false},
        {"another terminal", bbs_terminal(true, "\033[?62;1;6c"), false},
        {"no answer", bbs_terminal(true, ""), false},
        {"an answer after the title", bbs_terminal(true, ""), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder dir;
        Session s(c.options);
        ASSERT_TRUE(s.wait_for_text("Quorvane Application"));
        // The spinner turns without a reply.
        const std::string first = s.screen().row_text(4);
        ASSERT_TRUE(s.wait_until([&] { return s.screen().row_text(4) != first; })) << first;
        s.send("x");
        ASSERT_TRUE(s.wait_for_text(file_prompt));
        if (c.late_reply) s.send(cterm_reply);
        s.send("ab");
        ASSERT_TRUE(s.wait_until([&] { return s.screen().row_text(2).starts_with("[ab "); })) << s.screen().row_text(2);
        s.signal(SIGTERM);
        ASSERT_TRUE(s.wait_exit());
        EXPECT_EQ(s.output().find(doorway_on), std::string::npos);
        EXPECT_EQ(s.output().find(doorway_off), std::string::npos);
    }
}

// Only the ANSI-BBS types are asked, and every type in door mode.
TEST(DoorwayMode, OtherTypesAreAskedInDoorModeAlone) {
    for (const bool door : {false, true}) {
        SCOPED_TRACE(door ? "door mode" : "xterm-256color");
        Options options;
        options.answers = {{identity_question, cterm_reply}};
        if (door) options.arguments = {"--socket", "0"};
        Session s(options);
        ASSERT_TRUE(reach_prompt(s));
        s.signal(SIGTERM);
        ASSERT_TRUE(s.wait_exit());
        EXPECT_EQ(s.output().find(doorway_on) != std::string::npos, door);
    }
}

}  // namespace
}  // namespace e2e
