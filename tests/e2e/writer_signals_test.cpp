// An ending signal while the letter is written, delivered at each file call
// of the writer (strace injects it into the real binary as that call is
// made), in a terminal and without one: the run ends by the signal once the
// letter is complete and closed, so the file holds the whole new letter,
// whether it replaces an old one or is new. Only a call that is still
// running after about a second lets the signal act during it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

constexpr const char* strace = "/usr/bin/strace";
const std::string letter = read_file(fixture("letter.txt"));
// 2,200 bytes, longer than the letter: a cut one shows.
const std::string old_letter(2200, 'o');

// What the file holds after the run.
enum class Holds {
    // The whole new letter.
    whole_letter,
    // The whole new letter in a terminal; without one, what was there before
    // (the old letter, or no file): the call comes before the letter is
    // opened, and the signal acts at once.
    whole_letter_or_as_before,
    // Nothing: the call stalled for longer than a second, and the signal acted in it.
    nothing,
};

struct WriterCall {
    const char* case_name;
    // The system call, and which of its calls on the traced path.
    const char* call;
    int when;
    bool old_letter;
    // The call is traced on the folder instead of the letter.
    bool on_folder;
    // How long the call stalls before it returns, in milliseconds.
    int stall_ms;
    Holds holds;
};

// The calls before the letter's file is open are traced on its folder, which
// they name by a handle: for the prompt's check and again for the writer's
// open, the folder is listed (openat), opened as a path (openat2) and again
// for reading (openat), and the name looked at in it (newfstatat).
const WriterCall writer_calls[] = {
    {"ListTheFolder", "openat", 3, true, true, 0, Holds::whole_letter_or_as_before},
    {"LookAtTheName", "newfstatat", 4, true, true, 0, Holds::whole_letter},
    {"Open", "openat", 5, true, true, 0, Holds::whole_letter},
    {"SwitchToBlocking", "fcntl", 2, true, false, 0, Holds::whole_letter},
    {"Lock", "fcntl", 3, true, false, 0, Holds::whole_letter},
    {"MakePrivate", "fchmod", 1, true, false, 0, Holds::whole_letter},
    {"Cut", "ftruncate", 1, true, false, 0, Holds::whole_letter},
    {"FirstWrite", "write", 1, true, false, 0, Holds::whole_letter},
    {"LastWrite", "write", 2, true, false, 0, Holds::whole_letter},
    {"Sync", "fsync", 1, true, false, 0, Holds::whole_letter},
    {"Close", "close", 1, true, false, 0, Holds::whole_letter},
    {"CutStallsBriefly", "ftruncate", 1, true, false, 300, Holds::whole_letter},
    {"WriteStallsBriefly", "write", 1, true, false, 300, Holds::whole_letter},
    {"CutStallsOverASecond", "ftruncate", 1, true, false, 1500, Holds::nothing},
    {"NewListTheFolder", "openat", 3, false, true, 0, Holds::whole_letter_or_as_before},
    {"NewLookAtTheName", "newfstatat", 4, false, true, 0, Holds::whole_letter},
    {"NewCreate", "openat", 5, false, true, 0, Holds::whole_letter},
    {"NewMakePrivate", "fchmod", 1, false, false, 0, Holds::whole_letter},
    {"NewSyncOfTheFolder", "fsync", 1, false, true, 0, Holds::whole_letter},
    {"NewSwitchToBlocking", "fcntl", 2, false, false, 0, Holds::whole_letter},
    {"NewFirstWrite", "write", 1, false, false, 0, Holds::whole_letter},
    {"NewClose", "close", 1, false, false, 0, Holds::whole_letter},
};

struct WriterSignal {
    WriterCall call;
    int sig;
    bool headless;
};

std::string case_name(const WriterSignal& c) {
    return std::string(c.headless ? "Headless" : "Terminal") + c.call.case_name + sigabbrev_np(c.sig);
}

void PrintTo(const WriterSignal& c, std::ostream* out) { *out << case_name(c); }

bool strace_injects() {
    return std::filesystem::exists(strace) &&
           std::system("strace -qq -o /dev/null -e inject=getpid:signal=SIGCHLD true >/dev/null 2>&1") == 0;
}

// The program under strace, which sends `sig` as the call is made; in a
// terminal, or in a session of its own with its standard streams files.
Options traced(const WriterSignal& c, const TemporaryFolder& dir) {
    const std::string path = c.call.on_folder ? dir.path().string() : (dir / "BOARD.APP").string();
    std::string inject = std::string("inject=") + c.call.call + ":signal=" + sigabbrev_np(c.sig) +
                         ":when=" + std::to_string(c.call.when);
    if (c.call.stall_ms > 0) inject += ":delay_exit=" + std::to_string(c.call.stall_ms * 1000);
    Options options;
    options.binary = strace;
    options.arguments = {"-f", "-qq", "-o", "/dev/null", "-P", path, "-e", inject, APPLY_BINARY};
    // A sanitized build's leak check cannot run under a tracer.
    options.environment = {"ASAN_OPTIONS=detect_leaks=0"};
    if (c.headless) {
        options.arguments.insert(options.arguments.begin(), {"-w", strace});
        options.binary = "/usr/bin/setsid";
        write_file(dir / "input", "board.app\r" + typed_answers());
        options.stdin_path = (dir / "input").string();
        options.stdout_path = (dir / "output").string();
        options.stderr_path = (dir / "error").string();
    }
    return options;
}

class SignalInTheWriter : public ::testing::TestWithParam<WriterSignal> {};

TEST_P(SignalInTheWriter, EndsTheRunOnceTheLetterIsClosed) {
    if (!strace_injects()) GTEST_SKIP() << "no strace fault injection here";
    const WriterSignal& c = GetParam();
    TemporaryFolder dir;
    if (c.call.old_letter) {
        write_file(dir / "BOARD.APP", old_letter);
        ::chmod((dir / "BOARD.APP").c_str(), 0644);
    }
    Session s(traced(c, dir));
    if (!c.headless) {
        ASSERT_TRUE(reach_prompt(s));
        s.send("board.app\r" + typed_answers());
    }
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    // setsid -w exits with the wait status of a child a signal ended: the signal's number.
    EXPECT_TRUE(c.headless ? end->exited(c.sig) : end->killed_by(c.sig)) << end->describe();
    const bool as_before = c.headless && c.call.holds == Holds::whole_letter_or_as_before;
    std::set<std::string> expected_entries;
    if (c.call.old_letter || !as_before) expected_entries.insert("BOARD.APP");
    if (c.headless) expected_entries.insert({"input", "output", "error"});
    EXPECT_EQ(dir.entries(), expected_entries);
    if (as_before) {
        if (c.call.old_letter) {
            EXPECT_EQ(read_file(dir / "BOARD.APP"), old_letter);
        }
        return;
    }
    const std::string written = read_file(dir / "BOARD.APP");
    EXPECT_EQ(written, c.call.holds == Holds::nothing ? "" : letter) << written.size() << " bytes";
    struct stat status {};
    ::stat((dir / "BOARD.APP").c_str(), &status);
    EXPECT_EQ(status.st_mode & 07777, 0600u) << "readable by its owner only";
    if (!c.headless) {
        EXPECT_TRUE(terminal_given_back(s));
    }
}

std::vector<WriterSignal> writer_signals() {
    std::vector<WriterSignal> cases;
    for (const bool headless : {false, true}) {
        for (const WriterCall& call : writer_calls) {
            for (const int sig : {SIGTERM, SIGHUP}) cases.push_back({call, sig, headless});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Calls, SignalInTheWriter, ::testing::ValuesIn(writer_signals()),
                         [](const auto& info) { return case_name(info.param); });

}  // namespace
}  // namespace e2e
