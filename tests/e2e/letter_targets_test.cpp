// What the letter is written to, through the real binary.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "e2e/stage_helpers.h"
#include "support/cp437_locale.h"
#include "support/spare_pty.h"
#include "support/non_regular_files.h"

namespace e2e {
namespace {

using testing_support::SparePty;

constexpr const char* strace = "/usr/bin/strace";
const std::string letter = read_file(fixture("letter.txt"));

// The system refuses the cut of an existing file (strace injects the failure
// into the real binary): the report shows it, and the old file stays whole.
TEST(LetterTargets, RefusedTruncationLeavesTheOldFile) {
    if (!std::filesystem::exists(strace) ||
        std::system("strace -qq -o /dev/null -e inject=ftruncate:error=EIO true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no strace fault injection here";
    }
    TemporaryFolder dir;
    const std::string old_letter(2000, 'o');
    write_file(dir / "BOARD.APP", old_letter);
    Options options;
    options.binary = strace;
    options.arguments = {"-f", "-qq", "-o", "/dev/null", "-e", "inject=ftruncate:error=EIO", APPLY_BINARY};
    // A sanitized build's leak check cannot run under a tracer and would end the run with status 1.
    options.environment = {"ASAN_OPTIONS=detect_leaks=0"};
    Session s(options);
    ASSERT_TRUE(reach_prompt(s));
    s.send("board.app\r" + typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(2)) << end->describe();
    EXPECT_EQ(s.screen().span(11, 1, 42), "Please give this number to the author: 57 ");
    EXPECT_TRUE(read_file(dir / "BOARD.APP") == old_letter) << "the old file was written";
}

// A name with a letter beyond ASCII is created in the locale's encoding, its
// letters a to z upper-cased and the rest as typed: "bü.app" is B, ü in
// UTF-8, .APP under a UTF-8 locale, and B, byte 129, .APP under a code page
// 437 one, where the terminal types ü as that byte.
TEST(LetterTargets, NameBeyondAsciiIsCreatedInTheLocalesEncoding) {
    const testing_support::Cp437Locale cp437;
    const struct {
        std::string locale;
        std::string typed;
        std::string created;
    } cases[] = {
        {"C.UTF-8", "b\xc3\xbc.app", "B\xc3\xbc.APP"},
        {testing_support::Cp437Locale::name, "b\x81.app", "B\x81.APP"},
    };
    for (const auto& c : cases) {
        if (c.locale != "C.UTF-8" && !cp437.made()) continue;
        TemporaryFolder dir;
        Options options;
        options.locale = c.locale;
        options.environment = {cp437.environment()};
        Session s(options);
        ASSERT_TRUE(reach_prompt(s)) << c.locale;
        s.send(c.typed + "\r" + typed_answers());
        const std::optional<Ending> end = s.wait_exit();
        ASSERT_TRUE(end) << "still running\n" << s.screen().text();
        EXPECT_TRUE(end->exited(0)) << end->describe();
        EXPECT_EQ(dir.entries(), std::set<std::string>{c.created}) << c.locale;
        EXPECT_EQ(read_file(dir / c.created), letter) << c.locale;
    }
}

// A terminal named as the file gets the letter byte for byte and its own
// settings back afterwards.
TEST(LetterTargets, TerminalDeviceGetsTheLetterAndItsSettingsBack) {
    TemporaryFolder dir;
    SparePty device;
    const termios found = device.modes();
    Session s;
    ASSERT_TRUE(reach_prompt(s));
    s.send(device.typed_path() + "\r" + typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe();
    EXPECT_EQ(device.written(), letter);
    EXPECT_TRUE(same_modes(device.modes(), found))
        << "modes " << describe_modes(device.modes()) << ", found " << describe_modes(found);
    EXPECT_TRUE(dir.entries().empty());
    EXPECT_TRUE(terminal_as_found(s));
}

// Where a write waits: a terminal named as the letter's file whose output
// is stopped, or standard output a full pipe whose reader does not read
// (the copy of the typed name waits there).
enum class Waits { stopped_terminal, full_pipe };

// A run brought to a write that waits.
struct WaitingRun {
    TemporaryFolder dir;
    SparePty device;
    const termios device_found = device.modes();
    std::optional<testing_support::Fifo> pipe;
    std::optional<Session> session;

    explicit WaitingRun(Waits where) {
        Options options;
        std::string name = "board.app";
        if (where == Waits::stopped_terminal) {
            device.stop_output(true);
            name = device.typed_path();
        } else {
            pipe.emplace(dir / "output");
            pipe->fill();
            options.stdout_path = (dir / "output").string();
        }
        session.emplace(options);
        if (!reach_prompt(*session)) return;
        session->send(name + "\r" + typed_answers());
        session->wait_until([&] { return session->waiting_in_write(); });
    }
};

// An ending signal ends a run whose write waits, within a fraction of a
// second, the terminal given back, and the letter's device too.
TEST(LetterTargets, EndingSignalEndsAWriteThatWaits) {
    for (const Waits where : {Waits::stopped_terminal, Waits::full_pipe}) {
        for (const int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
            WaitingRun run(where);
            Session& s = *run.session;
            ASSERT_TRUE(s.waiting_in_write()) << "never waited in a write\n" << s.screen().text();
            s.signal(sig);
            const std::optional<Ending> end = s.wait_exit(500ms);
            ASSERT_TRUE(end) << sigabbrev_np(sig) << " did not end the waiting write";
            EXPECT_TRUE(end->killed_by(sig)) << end->describe();
            EXPECT_TRUE(terminal_as_found(s)) << sigabbrev_np(sig);
            EXPECT_TRUE(same_modes(run.device.modes(), run.device_found))
                << "device modes " << describe_modes(run.device.modes()) << ", found "
                << describe_modes(run.device_found);
        }
    }
}

// The terminal going away ends a run whose write waits, by SIGHUP.
TEST(LetterTargets, HangUpEndsAWriteThatWaits) {
    for (const Waits where : {Waits::stopped_terminal, Waits::full_pipe}) {
        WaitingRun run(where);
        Session& s = *run.session;
        ASSERT_TRUE(s.waiting_in_write()) << "never waited in a write\n" << s.screen().text();
        s.hang_up();
        const std::optional<Ending> end = s.wait_exit(500ms);
        ASSERT_TRUE(end) << "the hang-up did not end the waiting write";
        EXPECT_TRUE(end->killed_by(SIGHUP)) << end->describe();
    }
}

// SIGINT, the Ctrl-Break stand-in, leaves a waiting write to the letter's
// terminal alone: once the output goes on, the whole letter arrives and the
// run ends as usual.
TEST(LetterTargets, InterruptLeavesAWriteThatWaits) {
    WaitingRun run(Waits::stopped_terminal);
    Session& s = *run.session;
    ASSERT_TRUE(s.waiting_in_write()) << "never waited in a write\n" << s.screen().text();
    s.signal(SIGINT);
    ASSERT_TRUE(s.wait_until([&] { return !s.signal_pending(SIGINT); })) << "the signal was never taken";
    // Its handler returns into the write, which goes on waiting.
    EXPECT_TRUE(s.wait_until([&] { return s.waiting_in_write(); }, 1s));
    run.device.stop_output(false);
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe();
    EXPECT_EQ(run.device.written(), letter);
    EXPECT_TRUE(terminal_as_found(s));
}

}  // namespace
}  // namespace e2e
