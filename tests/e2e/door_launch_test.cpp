#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/stage_helpers.h"
#include "support/board_drop_files.h"

// The door started as each board starts it, through the door script and its
// sandbox: the descriptors (the caller's socket with standard input and
// output on /dev/null, or a pseudo-terminal), the TERM, the window size and
// the drop file with what that board really writes. The caller fills in the
// form; the letter, the status, the screen's code page and the log line are
// checked.

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testing_support::board_drop_files;
using testing_support::BoardDropFile;

const fs::path door_command = fs::path(APPLY_SOURCE_DIR) / "doc" / "apply-door";

struct Launch {
    const char* case_name;
    const char* drop_file;  // a board of board_drop_files()
    enum { pty, socket, telnet_socket } link;
    const char* term;
    int rows;  // 0: a pty of 0x0
    std::vector<std::string> options;  // after the drop file's
    const char* node;
};

std::ostream& operator<<(std::ostream& out, const Launch& l) { return out << l.case_name; }

const BoardDropFile& drop_file(const char* board) {
    for (const BoardDropFile& f : board_drop_files()) {
        if (std::string(f.board) == board) return f;
    }
    throw std::runtime_error(std::string("no drop file of ") + board);
}

class DoorLaunch : public ::testing::TestWithParam<Launch> {
protected:
    void SetUp() override {
        if (std::system("bwrap --ro-bind / / --unshare-all --cap-drop ALL true 2>/dev/null") == 0) return;
        if (std::getenv("CI") != nullptr) FAIL() << "bwrap cannot make its sandbox on CI";
        GTEST_SKIP() << "bwrap cannot make its sandbox here";
    }
};

TEST_P(DoorLaunch, FillsInTheFormAsTheBoardStartsIt) {
    const Launch& l = GetParam();
    TemporaryFolder dir;
    const fs::path door = dir / "door";
    fs::create_directory(door);
    const BoardDropFile& file = drop_file(l.drop_file);
    std::string bytes = file.bytes;
    Options options;
    if (l.link != Launch::pty) {
        options.socket = Options::Socket{};
        options.socket->caller.telnet = l.link == Launch::telnet_socket;
        options.socket->caller.rows = l.rows;
    }
    if (const std::size_t at = bytes.find("{fd}"); at != std::string::npos) {
        bytes.replace(at, 4, std::to_string(Options::Socket{}.fd));
    }
    write_file(dir / file.name, bytes);
    std::vector<std::string> command = {door.string(), "--dropfile", (dir / file.name).string()};
    command.insert(command.end(), l.options.begin(), l.options.end());
    if (l.rows == 0) {
        // A pseudo-terminal without a size, as Mystic 1.10 gives its doors.
        options.binary = "/bin/sh";
        options.arguments = {"-c", "stty rows 0 cols 0 && exec \"$0\" \"$@\"", door_command.string()};
        options.arguments.insert(options.arguments.end(), command.begin(), command.end());
    } else {
        options.binary = door_command.string();
        options.arguments = command;
        options.rows = l.rows;
    }
    options.term = l.term;
    options.environment = {"PATH=" + fs::path(APPLY_BINARY).parent_path().string() + ":" + std::getenv("PATH")};
    Session s(options);
    ASSERT_TRUE(reach_form(s, "board.app")) << s.screen().text();
    s.send(typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe() << "\n" << s.screen().text();

    std::vector<fs::path> runs;
    for (const auto& entry : fs::directory_iterator(door)) {
        if (entry.is_directory()) runs.push_back(entry.path());
    }
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NE(runs[0].filename().string().find(std::string("-node") + l.node + "-"), std::string::npos) << runs[0];
    EXPECT_EQ(read_file(runs[0] / "BOARD.APP"), read_file(fixture("letter.txt")));
    // The screen in code page 437 whatever TERM says: the title's rules as byte C4h.
    EXPECT_NE(s.output().find("\xC4\xC4\xC4"), std::string::npos);
    EXPECT_EQ(s.output().find("\xE2\x94\x80"), std::string::npos);

    std::istringstream log(read_file(door / "door.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(std::string("\tnode=") + l.node + "\tstatus=0\tletter=" + (runs[0] / "BOARD.APP").string() +
                            "\talias=ann"),
              std::string::npos)
        << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Boards, DoorLaunch,
    ::testing::Values(
        // The passthru socket, decoded already: the caller's bytes come as they are.
        Launch{"SynchronetSocket", "Synchronet socket", Launch::socket, "xterm", 25, {}, "3"},
        Launch{"SynchronetStandard", "Synchronet standard", Launch::pty, "pc3", 24, {}, "3"},
        // The raw telnet socket, with comm type 0 beside it.
        Launch{"WwivNormal", "WWIV", Launch::telnet_socket, "xterm", 25, {}, "2"},
        Launch{"WwivStdio", "WWIV CHAIN.TXT", Launch::pty, "ansi", 25, {}, "none"},
        Launch{"Enigma", "ENiGMA", Launch::pty, "xterm", 25, {}, "1"},
        Launch{"Mystic", "Mystic", Launch::pty, "xterm", 0, {}, "4"},
        Launch{"MaximusNg", "Maximus NG DOOR.SYS", Launch::pty, "ansi", 25, {}, "2"},
        Launch{"Vision3", "Synchronet DOOR.SYS", Launch::pty, "ansi-bbs", 25, {}, "3"},
        // Line 2 names the board's own socket: the door stays on its pty.
        Launch{"Envy", "Envy", Launch::pty, "ansi", 24, {"--socket", "0"}, "1"}),
    [](const auto& info) { return std::string(info.param.case_name); });

}  // namespace
}  // namespace e2e
