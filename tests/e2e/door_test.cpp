#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/stage_helpers.h"

// The door for callers: the real binary through doc/apply-door, the bwrap
// command that the README shows. The run as root (as in CI) is the hard
// case: outside the sandbox it could write anywhere.

namespace e2e {
namespace {

namespace fs = std::filesystem;

const fs::path source_root = APPLY_SOURCE_DIR;
const fs::path door_command = source_root / "doc" / "apply-door";
const std::string letter = read_file(fixture("letter.txt"));
// Where the names outside the folder land when nothing confines the program.
const std::vector<fs::path> escapes = {"/etc/X.APP", "/dev/X.APP"};

// What bwrap says when it cannot make its sandbox here; empty when it can.
const std::string& sandbox_refusal() {
    static const std::string refusal = [] {
        FILE* out = popen("bwrap --ro-bind / / --unshare-all --cap-drop ALL true 2>&1", "r");
        if (out == nullptr) return std::string("popen failed");
        std::string said;
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, out) != nullptr) said += chunk;
        const int status = pclose(out);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::string();
        return said.empty() ? std::string("bwrap failed") : said;
    }();
    return refusal;
}

// The name a caller types for an absolute Linux path: drive C:, backslashes.
std::string typed_name(const fs::path& path) {
    std::string name = "C:" + path.string();
    for (char& c : name) {
        if (c == '/') c = '\\';
    }
    return name;
}

struct DoorCase {
    const char* case_name;
    const char* name;  // "{folder}" stands for the test's folder
    const char* error;  // the number reported; none for a letter written
};

std::ostream& operator<<(std::ostream& out, const DoorCase& c) { return out << c.name; }

class Door : public ::testing::TestWithParam<DoorCase> {
protected:
    void SetUp() override {
        if (sandbox_refusal().empty()) return;
        if (std::getenv("CI") != nullptr) FAIL() << "bwrap cannot make its sandbox on CI: " << sandbox_refusal();
        GTEST_SKIP() << "bwrap cannot make its sandbox here (it needs the bubblewrap package and unprivileged "
                        "user namespaces): "
                     << sandbox_refusal();
    }
};

TEST_P(Door, WritesTheApplicationFolderAndNothingElse) {
    const DoorCase& c = GetParam();
    TemporaryFolder dir;
    const fs::path door_folder = dir / "srv" / "door";
    fs::create_directories(door_folder);
    fs::create_directory(dir / "other");
    write_file(dir / "other" / "BBS.CFG", "the BBS's own settings");
    for (const fs::path& escape : escapes) ASSERT_FALSE(fs::exists(escape)) << escape;

    std::string name = c.name;
    if (const std::size_t at = name.find("{folder}"); at != std::string::npos) {
        name.replace(at, 8, typed_name(dir.path()));
    }
    Options options;
    options.binary = door_command.string();
    options.arguments = {door_folder.string()};
    // The command runs `apply` as found on the PATH: this build's.
    options.environment = {"PATH=" + fs::path(APPLY_BINARY).parent_path().string() + ":" + std::getenv("PATH")};
    Session s(options);
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    s.send(name + "\r" + typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    ASSERT_TRUE(WIFEXITED(end->status)) << end->describe();

    const VtScreen& v = s.screen();
    if (c.error == nullptr) {
        EXPECT_TRUE(end->exited(0)) << end->describe() << "\n" << v.text();
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"other/BBS.CFG", "srv/door/BOARD.APP"})) << v.text();
        EXPECT_EQ(read_file(door_folder / "BOARD.APP"), letter);
        struct stat st {};
        ASSERT_EQ(::stat((door_folder / "BOARD.APP").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // The caller is told the letter's name, and nothing of the host's folders.
        EXPECT_EQ(v.row_text(23), "apply: letter written to BOARD.APP") << v.text();
        EXPECT_EQ(s.output().find(door_folder.string()), std::string::npos);
    } else {
        EXPECT_TRUE(end->exited(2)) << end->describe() << "\n" << v.text();
        EXPECT_EQ(v.span(11, 1, 42), std::string("Please give this number to the author: ") + c.error + " ")
            << v.text();
        EXPECT_EQ(dir.files(), std::vector<std::string>{"other/BBS.CFG"}) << v.text();
    }
    EXPECT_EQ(read_file(dir / "other" / "BBS.CFG"), "the BBS's own settings");
    // Removed when it escaped, so that the next run starts clean.
    for (const fs::path& escape : escapes) EXPECT_FALSE(fs::remove(escape)) << escape;

    EXPECT_TRUE(terminal_as_found(s));
    EXPECT_TRUE(v.cursor_visible());
    const std::string& out = s.output();
    EXPECT_NE(out.find("\033[?7h", out.rfind("\033[?7l")), std::string::npos) << "autowrap not given back";
}

INSTANTIATE_TEST_SUITE_P(
    Names, Door,
    ::testing::Values(DoorCase{"Letter", "board.app", nullptr},
                      // Outside the folder the file system is read-only: a write-protected disk.
                      DoorCase{"SystemFolder", "\\etc\\x.app", "70"},
                      DoorCase{"UpAndOut", "..\\..\\x.app", "70"},
                      DoorCase{"NewFileByFullPath", "{folder}\\OTHER\\X.APP", "70"},
                      DoorCase{"ExistingFileByFullPath", "{folder}\\OTHER\\BBS.CFG", "70"},
                      // The sandbox's own /dev takes no file either.
                      DoorCase{"DeviceFolder", "\\dev\\x.app", "70"},
                      // No printer, no serial port.
                      DoorCase{"SerialDevice", "COM1:", "68"},
                      DoorCase{"PrinterDevice", "LPT1:", "68"},
                      DoorCase{"SerialPortName", "COM1", "24"},
                      DoorCase{"PrinterName", "PRN", "24"}),
    [](const auto& info) { return std::string(info.param.case_name); });

// Called with no folder, or two, the script says how to call it, and only that.
TEST(DoorScript, WithoutOneFolderSaysItsUsage) {
    for (const std::string arguments : {"", " /srv/a /srv/b"}) {
        FILE* out = popen((door_command.string() + arguments + " 2>&1").c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string said;
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, out) != nullptr) said += chunk;
        const int status = pclose(out);
        EXPECT_EQ(said, "usage: apply-door FOLDER\n") << arguments;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << arguments;
    }
}

// The README shows the command that these tests run, line for line.
TEST(DoorDocumentation, TheReadmeShowsTheTestedCommand) {
    std::istringstream script(read_file(door_command));
    ASSERT_FALSE(script.str().empty()) << "no " << door_command;
    std::string shown;
    for (std::string line; std::getline(script, line);) shown += (line.empty() ? "" : "    " + line) + "\n";
    EXPECT_NE(read_file(source_root / "README.md").find(shown), std::string::npos)
        << "README.md does not show " << door_command << " as it is:\n"
        << shown;
}

}  // namespace
}  // namespace e2e
