// What the letter is written to, through the real binary.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/other_user.h"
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

// Whatever the umask, the one open that creates the letter's file writes it,
// and it ends readable and writable by its owner alone; the next run
// replaces it (until now a umask of 0222 or 0777 cost the answers with 75
// and left an unwritable empty file that failed the next run too). Run as a
// user whom the file's mode binds: not root.
TEST(LetterTargets, AnyUmaskGivesAPrivateLetter) {
    REQUIRE_OTHER_USERS();
    for (const char* umask : {"0222", "0777", "0022"}) {
        SCOPED_TRACE(umask);
        const TemporaryFolder dir;
        own(dir.path(), victim, 0700);
        for (int run = 0; run < 2; ++run) {
            Session s(as_victim({"/bin/sh", "-c", std::string("umask ") + umask + R"(; exec "$0")", APPLY_BINARY}));
            ASSERT_TRUE(reach_prompt(s));
            s.send("board.app\r" + typed_answers());
            const std::optional<Ending> end = s.wait_exit();
            ASSERT_TRUE(end) << "still running\n" << s.screen().text();
            EXPECT_TRUE(end->exited(0)) << end->describe() << "\n" << s.screen().text();
            EXPECT_EQ(read_file(dir / "BOARD.APP"), letter) << "run " << run;
            struct stat status {};
            ASSERT_EQ(::stat((dir / "BOARD.APP").c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0600u) << "run " << run;
        }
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

// An ending signal ends a run whose write waits, once the write has waited
// for about a second, the terminal given back, and the letter's device too.
TEST(LetterTargets, EndingSignalEndsAWriteThatWaits) {
    for (const Waits where : {Waits::stopped_terminal, Waits::full_pipe}) {
        for (const int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
            WaitingRun run(where);
            Session& s = *run.session;
            ASSERT_TRUE(s.waiting_in_write()) << "never waited in a write\n" << s.screen().text();
            s.signal(sig);
            const std::optional<Ending> end = s.wait_exit(5s);
            ASSERT_TRUE(end) << sigabbrev_np(sig) << " did not end the waiting write";
            EXPECT_TRUE(end->killed_by(sig)) << end->describe();
            EXPECT_TRUE(terminal_as_found(s)) << sigabbrev_np(sig);
            EXPECT_TRUE(same_modes(run.device.modes(), run.device_found))
                << "device modes " << describe_modes(run.device.modes()) << ", found "
                << describe_modes(run.device_found);
        }
    }
}

// The terminal going away ends a run whose write waits, by SIGHUP, once the
// write has waited for about a second.
TEST(LetterTargets, HangUpEndsAWriteThatWaits) {
    for (const Waits where : {Waits::stopped_terminal, Waits::full_pipe}) {
        WaitingRun run(where);
        Session& s = *run.session;
        ASSERT_TRUE(s.waiting_in_write()) << "never waited in a write\n" << s.screen().text();
        s.hang_up();
        const std::optional<Ending> end = s.wait_exit(5s);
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

// What the letter goes to: the program's own terminal under each of its
// names (\dev\stdout, an alias through /proc, is refused), another
// terminal, the null device.
enum class Device { own_tty, own_pts, other_terminal, null };

struct DeviceSignal {
    Device device;
    int sig;
    // Sent at the letter's first write instead, which then stalls for 1.5 s:
    // the signal acts during it.
    bool in_stalled_write = false;
};

std::string device_name(Device device) {
    switch (device) {
    case Device::own_tty:
        return "OwnTty";
    case Device::own_pts:
        return "OwnPts";
    case Device::other_terminal:
        return "OtherTerminal";
    case Device::null:
        break;
    }
    return "Null";
}

std::string case_name(const DeviceSignal& c) {
    return device_name(c.device) + (c.in_stalled_write ? "StalledWrite" : "") + sigabbrev_np(c.sig);
}

void PrintTo(const DeviceSignal& c, std::ostream* out) { *out << case_name(c); }

class EndingSignalWhileADeviceIsTheLetter : public ::testing::TestWithParam<DeviceSignal> {};

// An ending signal that arrives as the letter's device is opened (strace
// sends it at the open's switch to blocking writes): the run ends by it once
// the letter is written and closed. Sent at a write that stalls for longer
// than a second, it ends the run during that write. Either way every
// terminal ends as it was found, the program's own one too, whichever name
// reached it (until now the own terminal was left raw: it got the settings
// back that the letter's open had found, after the terminal's own).
TEST_P(EndingSignalWhileADeviceIsTheLetter, EndsWithEveryTerminalAsFound) {
    if (!std::filesystem::exists(strace) ||
        std::system("strace -qq -o /dev/null -e inject=getpid:signal=SIGCHLD true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no strace fault injection here";
    }
    const auto [device, sig, in_stalled_write] = GetParam();
    TemporaryFolder dir;
    SparePty other;
    const termios other_found = other.modes();
    // strace resolves /dev/stdout as its own: the terminal it shares with the program.
    const std::string traced = device == Device::own_tty          ? "/dev/tty"
                               : device == Device::other_terminal ? other.path()
                               : device == Device::null           ? "/dev/null"
                                                                  : "/dev/stdout";
    Options options;
    options.binary = strace;
    const std::string inject = in_stalled_write ? "inject=write:when=1:delay_exit=1500000:signal="
                                                : "inject=fcntl:when=2:signal=";
    options.arguments = {"-f", "-qq", "-o", "/dev/null", "-P", traced, "-e", inject + sigabbrev_np(sig), APPLY_BINARY};
    options.environment = {"ASAN_OPTIONS=detect_leaks=0"};
    Session s(options);
    ASSERT_TRUE(reach_prompt(s));
    std::string name = device == Device::own_tty          ? "\\dev\\tty"
                       : device == Device::other_terminal ? other.typed_path()
                       : device == Device::null           ? "NUL"
                                                          : "";
    if (device == Device::own_pts) {
        // The program is strace's child.
        std::ifstream children("/proc/" + std::to_string(s.pid()) + "/task/" + std::to_string(s.pid()) + "/children");
        pid_t program = 0;
        children >> program;
        name = std::filesystem::read_symlink("/proc/" + std::to_string(program) + "/fd/0").string();
        for (char& c : name) c = c == '/' ? '\\' : c;
    }
    s.send(name + "\r" + typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->killed_by(sig)) << end->describe();
    EXPECT_TRUE(terminal_given_back(s));
    EXPECT_TRUE(same_modes(other.modes(), other_found))
        << "modes " << describe_modes(other.modes()) << ", found " << describe_modes(other_found);
    if (device == Device::other_terminal && !in_stalled_write) {
        EXPECT_EQ(other.written(), letter);
    }
    EXPECT_TRUE(dir.entries().empty());
}

std::vector<DeviceSignal> device_signals() {
    std::vector<DeviceSignal> cases;
    for (const Device device : {Device::own_tty, Device::own_pts, Device::other_terminal, Device::null}) {
        for (const int sig : {SIGTERM, SIGHUP, SIGQUIT}) cases.push_back({device, sig});
    }
    for (const Device device : {Device::own_pts, Device::other_terminal}) cases.push_back({device, SIGTERM, true});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Devices, EndingSignalWhileADeviceIsTheLetter, ::testing::ValuesIn(device_signals()),
                         [](const auto& info) { return case_name(info.param); });

// Odd states of the working folder and of the letter's close.
enum class Odd { removed_working_folder, symlink_loop, loop_in_the_path, close_interrupted };

struct OddCase {
    Odd odd;
    const char* case_name;
    const char* name;
    // The number the program reports; 0: the letter is written, status 0.
    int error;
};

void PrintTo(const OddCase& c, std::ostream* out) { *out << c.case_name; }

class OddFolder : public ::testing::TestWithParam<OddCase> {};

// Each gets the number a user can act on (until now 68, 67, 67 and, for a
// close that the system reports interrupted after the letter was synced, 75
// with the letter written and the run reported as failed).
TEST_P(OddFolder, GetsTheNumberThatSaysWhatHappened) {
    const OddCase& c = GetParam();
    if (c.odd == Odd::close_interrupted &&
        (!std::filesystem::exists(strace) ||
         std::system("strace -qq -o /dev/null -e inject=getpid:error=EINTR true >/dev/null 2>&1") != 0)) {
        GTEST_SKIP() << "no strace fault injection here";
    }
    TemporaryFolder dir;
    Options options;
    if (c.odd == Odd::removed_working_folder) {
        std::filesystem::create_directory(dir / "gone");
        options.binary = "/bin/sh";
        options.arguments = {"-c", R"(cd gone && exec "$0")", APPLY_BINARY};
    } else if (c.odd == Odd::close_interrupted) {
        options.binary = strace;
        options.arguments = {"-f", "-qq", "-o", "/dev/null", "-P", (dir / "BOARD.APP").string(),
                             "-e", "inject=close:error=EINTR", APPLY_BINARY};
        options.environment = {"ASAN_OPTIONS=detect_leaks=0"};
    }
    if (c.odd == Odd::symlink_loop) std::filesystem::create_symlink("BOARD.APP", dir / "BOARD.APP");
    if (c.odd == Odd::loop_in_the_path) std::filesystem::create_symlink("LOOP", dir / "LOOP");
    Session s(options);
    ASSERT_TRUE(reach_prompt(s));
    if (c.odd == Odd::removed_working_folder) std::filesystem::remove(dir / "gone");
    s.send(std::string(c.name) + "\r" + typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(terminal_as_found(s));
    if (c.error == 0) {
        EXPECT_TRUE(end->exited(0)) << end->describe() << "\n" << s.screen().text();
        EXPECT_EQ(read_file(dir / "BOARD.APP"), letter);
        return;
    }
    EXPECT_TRUE(end->exited(2)) << end->describe();
    // Under the status box, or at the prompt for a name that is checked there.
    const std::string report = "Please give this number to the author: " + std::to_string(c.error);
    EXPECT_NE(s.screen().text().find(report), std::string::npos) << s.screen().text();
}

INSTANTIATE_TEST_SUITE_P(Cases, OddFolder,
                         ::testing::Values(OddCase{Odd::removed_working_folder, "RemovedWorkingFolder", "board.app", 76},
                                           OddCase{Odd::symlink_loop, "SymlinkLoop", "board.app", 75},
                                           OddCase{Odd::loop_in_the_path, "LoopInThePath", "loop\\board.app", 75},
                                           OddCase{Odd::close_interrupted, "CloseInterrupted", "board.app", 0}),
                         [](const auto& info) { return std::string(info.param.case_name); });

}  // namespace
}  // namespace e2e
