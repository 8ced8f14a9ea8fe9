/*
 * Runs the program in a terminal session with drop files or --socket on its command line and
 * checks what it makes of them. For runs that end by themselves, a test fills a live descriptor
 * number into a drop file, writes it to a temporary folder and hands the arguments to run(), which
 * collects the exit status and both output streams; info_value() then picks single values out of
 * the --door-info text. The last tests keep a session running and look at its descriptors or its
 * screen before ending it with SIGTERM. A descriptor must stay open here while a program told its
 * number runs.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>

#include "e2e/stage_helpers.h"
#include "support/board_drop_files.h"

// Door mode's start through the real binary: the drop files as each board
// writes them, the caller's link probed, and what cannot be used refused
// before the terminal is touched.

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testing_support::board_drop_files;
using testing_support::BoardDropFile;

// A connected pair of sockets that the program inherits at the same numbers.
class SocketPair {
public:
    SocketPair() {
        // No close-on-exec flag is set, so both ends survive into the program. A throw here means
        // that the destructor does not run, so unset numbers are never closed.
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) != 0) throw std::runtime_error("socketpair");
    }
    ~SocketPair() {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    // A copy would close the same two descriptors a second time, perhaps after their numbers had
    // been given to something else.
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;
    int door_end() const { return fds_[0]; }

private:
    int fds_[2];
};

// Replaces the first "{fd}", four characters, with the descriptor's number: with 7, a line "{fd}"
// becomes "7". Bytes without the placeholder come back unchanged, so boards whose file carries no
// handle can go through here too.
std::string with_handle(std::string bytes, int fd) {
    if (const std::size_t at = bytes.find("{fd}"); at != std::string::npos) bytes.replace(at, 4, std::to_string(fd));
    return bytes;
}

struct Finished {
    Ending end;
    std::string out;
    std::string err;
};

// The program run to its end with standard output and error in files.
std::optional<Finished> run(const TemporaryFolder& dir, std::vector<std::string> arguments) {
    Options options;
    options.arguments = std::move(arguments);
    // With both streams sent to files, whatever the session still captures was written to the
    // terminal itself; the check for empty output below rests on this.
    options.stdout_path = (dir / "out").string();
    options.stderr_path = (dir / "err").string();
    Session s(options);
    const std::optional<Ending> end = s.wait_exit();
    // No ending means the program did not exit in the time the session allows. The callers assert
    // on the result before they read it.
    if (!end) return std::nullopt;
    EXPECT_EQ(s.output(), "") << "the terminal was written to";
    EXPECT_TRUE(terminal_as_found(s));
    // The files are read after the exit, when the program can add nothing more to them.
    return Finished{*end, read_file(dir / "out"), read_file(dir / "err")};
}

// The value of one line of --door-info.
std::string info_value(const std::string& info, const std::string& name) {
    // The newline put in front lets the first line match like the others, and ties the name to the
    // start of a line, so that a longer name ending in the same letters is not taken for it.
    const std::string lines = "\n" + info;
    const std::size_t at = lines.find("\n" + name + "=");
    if (at == std::string::npos) return "(missing)";
    // The 2 counts the newline and the "=". For "node" found at 0 in "\nnode=3", the value starts
    // at 6.
    const std::size_t start = at + name.size() + 2;
    // On a last line without a newline, find gives npos; the length is then still larger than the
    // rest, and substr stops at the end of the text.
    return lines.substr(start, lines.find('\n', start) - start);
}

// The values expected from --door-info, as the text it prints; board is the key that finds the
// drop file in board_drop_files().
struct Board {
    const char* board;
    const char* link;  // "socket" stands for "socket N"
    const char* telnet;
    const char* time_left;
    const char* node;
};

TEST(DoorStart, EachBoardsDropFileGivesTheLinkTheNamesAndTheLimits) {
    const Board boards[] = {
        {"Synchronet socket", "socket", "off", "3540", "3"},
        {"Synchronet standard", "terminal", "off", "3540", "3"},
        {"WWIV", "socket", "on", "3540", "2"},
        {"ENiGMA", "terminal", "off", "32760", "1"},
        {"Mystic", "terminal", "off", "3480", "4"},
        {"EleBBS", "socket", "on", "none", "1"},
        {"Maximus NG", "socket", "on", "2700", "2"},
        {"Synchronet DOOR.SYS", "terminal", "off", "3540", "3"},
        {"WWIV DOOR.SYS", "terminal", "off", "3540", "2"},
        {"ENiGMA DOOR.SYS", "terminal", "off", "15360", "1"},
        {"Maximus NG DOOR.SYS", "terminal", "off", "2700", "2"},
        {"Synchronet DORINFO", "terminal", "off", "3540", "10"},
        {"ENiGMA DORINFO", "terminal", "off", "32760", "1"},
        {"WWIV CHAIN.TXT", "terminal", "off", "3540", "none"},
        {"Synchronet CHAIN.TXT", "terminal", "off", "3540", "none"},
    };
    SocketPair caller;
    for (const Board& b : boards) {
        SCOPED_TRACE(b.board);
        const BoardDropFile* file = nullptr;
        for (const BoardDropFile& f : board_drop_files()) {
            if (std::string(f.board) == b.board) file = &f;
        }
        // A name in the table without a drop file ends the test here, before the pointer is used.
        ASSERT_NE(file, nullptr);
        TemporaryFolder dir;
        write_file(dir / file->name, with_handle(file->bytes, caller.door_end()));
        const std::optional<Finished> r = run(dir, {"--dropfile", (dir / file->name).string(), "--door-info"});
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->end.exited(0)) << r->end.describe() << r->err;
        // The descriptor's number is known only at run time, so the table's "socket" becomes, say,
        // "socket 7" here.
        const std::string link =
            std::string(b.link) == "socket" ? "socket " + std::to_string(caller.door_end()) : b.link;
        EXPECT_EQ(info_value(r->out, "link"), link) << r->out;
        EXPECT_EQ(info_value(r->out, "telnet"), b.telnet);
        EXPECT_EQ(info_value(r->out, "time-left"), b.time_left);
        EXPECT_EQ(info_value(r->out, "node"), b.node);
        // No --idle is given in these runs, so 300 is the program's own value, the same for each
        // board.
        EXPECT_EQ(info_value(r->out, "idle"), "300");
        EXPECT_EQ(r->err, "");
    }
}

// Envy names its own socket beside the pty it gives the door: --socket 0
// keeps the door on the pty; --telnet and --idle as given.
TEST(DoorStart, TheCommandLineCountsBeforeTheDropFile) {
    SocketPair caller;
    TemporaryFolder dir;
    write_file(dir / "door32.sys", with_handle(board_drop_files()[0].bytes, caller.door_end()));
    const std::string path = (dir / "door32.sys").string();
    // Each case lists just the values it is about. The last two have no drop file, so format and
    // time-left read "none", and telnet is on for a bare --socket until --telnet off says
    // otherwise.
    const std::pair<std::vector<std::string>, std::vector<std::pair<std::string, std::string>>> cases[] = {
        {{"--dropfile", path, "--socket", "0"}, {{"link", "terminal"}, {"telnet", "off"}}},
        {{"--dropfile", path, "--telnet=on", "--idle", "90s"}, {{"telnet", "on"}, {"idle", "90"}}},
        {{"--socket", std::to_string(caller.door_end()), "--idle=0"},
         {{"telnet", "on"}, {"idle", "0"}, {"format", "none"}, {"time-left", "none"}}},
        {{"--socket", std::to_string(caller.door_end()), "--telnet", "off"}, {{"telnet", "off"}}},
    };
    for (const auto& [arguments, values] : cases) {
        std::vector<std::string> words = arguments;
        words.push_back("--door-info");
        const std::optional<Finished> r = run(dir, words);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->end.exited(0)) << r->err;
        for (const auto& [name, value] : values) EXPECT_EQ(info_value(r->out, name), value) << name << "\n" << r->out;
    }
}

struct Refusal {
    const char* what;
    std::string bytes;  // none: no file
    std::string said;   // after "apply: PATH"
};

TEST(DoorStart, WhatCannotBeUsedIsRefusedInOneLineAndTheTerminalIsUntouched) {
    using testing_support::lines;
    const Refusal refusals[] = {
        {"no such file", "", ": No such file or directory"},
        {"a line that does not parse",
         lines({"2", "-1", "38400", "X", "1", "Ann", "ann", "5", "sixty", "1", "1"}, "\r\n"),
         ": line 9: the minutes left: \"sixty\" is not a number"},
        {"a short file", lines({"2", "-1", "38400"}, "\n"), ": line 4: missing: the file ends after 3 lines"},
        {"a handle not open", lines({"2", "250", "38400", "X", "1", "Ann", "ann", "5", "60", "1", "1"}, "\n"),
         ": line 2: the handle 250 is not an open descriptor"},
        {"a handle that is a file", lines({"2", "{file}", "38400", "X", "1", "Ann", "ann", "5", "60", "1", "1"}, "\n"),
         ": line 2: the handle {file} is neither a socket nor a terminal"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        TemporaryFolder dir;
        const fs::path path = dir / "door32.sys";
        // A descriptor the program inherits that is a file.
        const int file = ::open((dir / "other").c_str(), O_RDWR | O_CREAT, 0600);
        std::string bytes = r.bytes;
        std::string said = r.said;
        // The number stands both in the drop file and in the message expected, so both copies are
        // filled in; 6 is the length of "{file}".
        for (std::string* text : {&bytes, &said}) {
            if (const std::size_t at = text->find("{file}"); at != std::string::npos) {
                text->replace(at, 6, std::to_string(file));
            }
        }
        // Empty bytes leave the path without a file, which is what the first case needs.
        if (!bytes.empty()) write_file(path, bytes);
        // The descriptor is closed right after the run, ahead of the assertions, because a failed
        // ASSERT_TRUE returns at once and would leave it open.
        const std::optional<Finished> run_ = run(dir, {"--dropfile", path.string()});
        ::close(file);
        ASSERT_TRUE(run_);
        EXPECT_TRUE(run_->end.exited(2)) << run_->end.describe();
        // Comparing the whole of standard error, not a part, is what holds the refusal to one
        // line.
        EXPECT_EQ(run_->err, "apply: " + path.string() + said + "\n");
        EXPECT_EQ(run_->out, "");
    }
}

TEST(DoorStart, ASocketHandleThatIsNotOpenIsRefused) {
    TemporaryFolder dir;
    // Without a drop file there is no path or line to blame, so the message names the option
    // instead.
    const std::optional<Finished> r = run(dir, {"--socket", "250"});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->end.exited(2));
    EXPECT_EQ(r->err, "apply: --socket 250 is not an open descriptor\n");
}

// The process's open descriptors: the numbers and what they name.
std::map<int, std::string> open_descriptors(pid_t pid) {
    std::map<int, std::string> open;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
        // A descriptor closed between the listing and this call gets an empty target instead of an
        // exception.
        open[std::stoi(entry.path().filename().string())] = fs::read_symlink(entry.path(), ignored).string();
    }
    return open;
}

// Boards leak their descriptors into doors; door mode keeps 0 to 2 and the link.
TEST(DoorStart, InheritedDescriptorsButTheLinkAreClosed) {
    SocketPair caller;
    TemporaryFolder dir;
    const int leaked = ::open((dir / "leaked").c_str(), O_RDWR | O_CREAT, 0600);
    // Numbers 0 to 2 are kept by door mode, so a leaked file that landed on one of them would
    // prove nothing. This also catches a failed open, which gives -1.
    ASSERT_GE(leaked, 3);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--socket", std::to_string(caller.door_end())}, {"--socket", "-1"}}) {
        SCOPED_TRACE(arguments[1]);
        Options options;
        options.arguments = arguments;
        Session s(options);
        std::map<int, std::string> open;
        // The program closes its descriptors some time after it starts, so the list is read again
        // until the leaked file is gone from it. The last list read stays in open for the check of
        // the link.
        const bool closed = s.wait_until([&] {
            open = open_descriptors(s.pid());
            for (const auto& [fd, target] : open) {
                if (target == (dir / "leaked").string()) return false;
            }
            // An empty list means that /proc could not be read, not that everything was closed.
            return !open.empty();
        });
        EXPECT_TRUE(closed) << "the leaked descriptor is still open";
        // With --socket -1 there is no link whose descriptor could be looked for.
        if (arguments[1] != "-1") {
            EXPECT_TRUE(open.count(caller.door_end())) << "the link was closed";
        }
        s.signal(SIGTERM);
        EXPECT_TRUE(s.wait_exit());
    }
    ::close(leaked);
}

// Outside door mode nothing is closed: the run is as it was.
TEST(DoorStart, OutsideDoorModeNothingIsClosed) {
    TemporaryFolder dir;
    const int leaked = ::open((dir / "leaked").c_str(), O_RDWR | O_CREAT, 0600);
    Session s;
    // At the prompt the start is over, so a descriptor still open now was left open on purpose and
    // not merely not closed yet.
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    bool found = false;
    for (const auto& [fd, target] : open_descriptors(s.pid())) found |= target == (dir / "leaked").string();
    EXPECT_TRUE(found);
    s.signal(SIGTERM);
    EXPECT_TRUE(s.wait_exit());
    ::close(leaked);
}

// A pty without a size (Mystic's is 0x0) takes the drop file's rows: with 24
// the key line of row 25 brings the notice; without rows it stays 80x25.
TEST(DoorStart, APtyWithoutASizeTakesTheDropFilesRows) {
    for (const auto& [rows, short_screen] : {std::pair{"24", true}, {"0", false}}) {
        SCOPED_TRACE(rows);
        TemporaryFolder dir;
        write_file(dir / "DOOR.SYS",
                   testing_support::door_sys("COM0:", "38400", "1", "Ann Example", "3600", "GR", rows, "ann", "\r\n"));
        Options options;
        options.binary = "/bin/sh";
        // The shell sets the size to 0x0 and then becomes the program: "$0" is the binary and "$@"
        // the arguments after it. Through exec the process id stays the same, so the SIGTERM below
        // reaches the program itself. If stty fails, the program is not started.
        options.arguments = {"-c", "stty rows 0 cols 0 && exec \"$0\" \"$@\"", APPLY_BINARY, "--dropfile",
                             (dir / "DOOR.SYS").string()};
        Session s(options);
        ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
        s.send("\x14");  // Ctrl-T: the key line on row 25
        if (short_screen) {
            // The notice stands on row 24, the last one the drop file grants; in the other case
            // row 25 exists and holds the key line. Both are waited for, as the screen changes
            // some time after the key is sent.
            EXPECT_TRUE(s.wait_until([&] { return s.screen().row_text(24) == "Terminal too small: 80x25 needed, now 80x24"; }))
                << s.screen().text();
        } else {
            EXPECT_TRUE(s.wait_until([&] { return s.screen().row_text(25).starts_with("1       2"); }))
                << s.screen().text();
        }
        s.signal(SIGTERM);
        EXPECT_TRUE(s.wait_exit());
    }
}

}  // namespace
}  // namespace e2e
