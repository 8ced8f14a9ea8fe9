#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>

#include "e2e/stage_helpers.h"

// The door on the caller's socket, as Synchronet and WWIV start one: no
// terminal, standard input and output on /dev/null, the connection's
// descriptor on the command line, the caller speaking telnet at the far end
// and reading code page 437.

namespace e2e {
namespace {

const std::string letter = read_file(fixture("letter.txt"));

Options socket_door(TelnetCaller::Options caller = {}) {
    Options options;
    options.socket = Options::Socket{};
    options.socket->caller = std::move(caller);
    options.arguments = {"--socket", std::to_string(options.socket->fd)};
    options.cp437 = true;
    // What a board's environment may say: neither counts in door mode.
    options.term = "xterm-256color";
    options.locale = "C.UTF-8";
    return options;
}

TEST(SocketDoor, FillsInTheFormOverTheCallersSocket) {
    TemporaryFolder dir;
    Session s(socket_door());
    ASSERT_TRUE(reach_form(s, "BOARD.APP")) << s.screen().text();
    s.send(typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe();
    EXPECT_EQ(read_file(dir / "BOARD.APP"), letter);
    EXPECT_EQ(dir.entries(), std::set<std::string>{"BOARD.APP"});
    // Code page 437 whatever the environment says: the title's rules as
    // byte C4h, not as UTF-8.
    EXPECT_NE(s.output().find("\xC4\xC4\xC4"), std::string::npos);
    EXPECT_EQ(s.output().find("\xE2\x94\x80"), std::string::npos);
    EXPECT_FALSE(s.caller().nul_seen());
    EXPECT_TRUE(s.caller().door_echoes());
    EXPECT_TRUE(s.screen().cursor_visible());
}

// A socket the board has decoded already (Synchronet's passthru): no telnet
// either way, every byte as it is.
TEST(SocketDoor, FillsInTheFormOverARawSocketWithTelnetOff) {
    TemporaryFolder dir;
    TelnetCaller::Options caller;
    caller.telnet = false;
    caller.enter = "\r";
    Options options = socket_door(caller);
    options.arguments.push_back("--telnet=off");
    Session s(options);
    ASSERT_TRUE(reach_form(s, "BOARD.APP")) << s.screen().text();
    s.send(typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe();
    EXPECT_EQ(read_file(dir / "BOARD.APP"), letter);
    EXPECT_EQ(s.output().find('\xff'), std::string::npos) << "a telnet command on a raw socket";
}

// The form is 80 columns wide: in the caller's 60x20 it says so, and a
// NAWS of 80x25 draws it whole.
TEST(SocketDoor, TheCallersWindowSizeComesByNaws) {
    TemporaryFolder dir;
    TelnetCaller::Options caller;
    caller.rows = 20;
    caller.columns = 60;
    Options options = socket_door(caller);
    options.rows = 20;
    options.columns = 60;
    Session s(options);
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    s.send("board.app\r");
    ASSERT_TRUE(s.wait_for_text("80x25 needed")) << s.screen().text();
    EXPECT_NE(s.screen().row_text(20).find("now 60x20"), std::string::npos) << s.screen().row_text(20);
    s.resize(25, 80);
    ASSERT_TRUE(s.wait_until([&] { return s.screen().text().find("80x25 needed") == std::string::npos; }))
        << s.screen().text();
    ASSERT_TRUE(s.wait_for_text(last_advert_text)) << s.screen().text();
    EXPECT_EQ(s.screen().row_text(22), " CTRL-BREAK EXIT");
}

// The caller hangs up mid-form: the run ends at once, as SIGHUP ends it,
// with nothing written.
TEST(SocketDoor, AHangUpMidFormEndsTheRunWithinASecondWritingNothing) {
    TemporaryFolder dir;
    Session s(socket_door());
    ASSERT_TRUE(reach_form(s, "BOARD.APP")) << s.screen().text();
    s.send("Dana\rWex");
    ASSERT_TRUE(cursor_at(s, first_field_row + 1, answer_column + 3)) << s.screen().text();
    const auto start = std::chrono::steady_clock::now();
    s.hang_up();
    const std::optional<Ending> end = s.wait_exit(std::chrono::seconds(1));
    ASSERT_TRUE(end) << "still running a second after the hang-up";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(end->killed_by(SIGHUP)) << end->describe();
    EXPECT_TRUE(dir.entries().empty());
}

// On a board's terminal too, door mode draws code page 437 whatever TERM and
// the locale say, and UTF-8 with --utf8.
TEST(DoorScreen, IsCodePage437WhateverTermSaysOrUtf8WhenAsked) {
    for (const bool utf8 : {false, true}) {
        TemporaryFolder dir;
        Options options;
        options.term = "xterm-256color";
        options.locale = "C.UTF-8";
        options.arguments = {"--socket", "0"};
        if (utf8) options.arguments.push_back("--utf8");
        Session s(options);
        ASSERT_TRUE(s.wait_until([&] { return s.output().find("QUORVANE") != std::string::npos; })) << utf8;
        EXPECT_EQ(s.output().find("\xC4\xC4\xC4") != std::string::npos, !utf8) << utf8;
        EXPECT_EQ(s.output().find("\xE2\x94\x80") != std::string::npos, utf8) << utf8;
    }
}

}  // namespace
}  // namespace e2e
