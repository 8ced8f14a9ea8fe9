#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/other_user.h"
#include "e2e/stage_helpers.h"
#include "support/board_drop_files.h"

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

// The folders the door made for its runs, and the lines of its log.
std::vector<fs::path> run_folders(const fs::path& door) {
    std::vector<fs::path> runs;
    for (const auto& entry : fs::directory_iterator(door)) {
        if (entry.is_directory()) runs.push_back(entry.path());
    }
    std::sort(runs.begin(), runs.end());
    return runs;
}

std::vector<std::string> log_lines(const fs::path& door) {
    std::istringstream log(read_file(door / "door.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
}

// A PATH on which `apply` is this build's.
std::vector<std::string> this_builds_path() {
    return {"PATH=" + fs::path(APPLY_BINARY).parent_path().string() + ":" + std::getenv("PATH")};
}

// The door's command on `folder`, running `apply` as found on the PATH: this build's.
Options door_run(const fs::path& folder) {
    Options options;
    options.binary = door_command.string();
    options.arguments = {folder.string()};
    options.environment = this_builds_path();
    return options;
}

// One caller through the door: the name typed, then the answers; the status.
std::optional<Ending> call(const fs::path& door, const std::vector<std::string>& door_options, const std::string& name,
                           std::string* screen = nullptr) {
    Options options = door_run(door);
    options.arguments.insert(options.arguments.end(), door_options.begin(), door_options.end());
    Session s(options);
    if (!reach_prompt(s)) {
        ADD_FAILURE() << s.screen().text();
        return std::nullopt;
    }
    s.send(name + "\r" + typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    if (screen != nullptr) *screen = s.screen().text();
    return end;
}

struct DoorCase {
    const char* case_name;
    const char* name;  // "{folder}" stands for the test's folder
    const char* error;  // the number reported; none for a letter written
};

std::ostream& operator<<(std::ostream& out, const DoorCase& c) { return out << c.name; }

class Sandboxed : public ::testing::Test {
protected:
    void SetUp() override {
        if (sandbox_refusal().empty()) return;
        if (std::getenv("CI") != nullptr) FAIL() << "bwrap cannot make its sandbox on CI: " << sandbox_refusal();
        GTEST_SKIP() << "bwrap cannot make its sandbox here (it needs the bubblewrap package and unprivileged "
                        "user namespaces): "
                     << sandbox_refusal();
    }
};

class Door : public Sandboxed, public ::testing::WithParamInterface<DoorCase> {};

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
    Session s(door_run(door_folder));
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    s.send(name + "\r" + typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    ASSERT_TRUE(WIFEXITED(end->status)) << end->describe();

    const VtScreen& v = s.screen();
    if (c.error == nullptr) {
        EXPECT_TRUE(end->exited(0)) << end->describe() << "\n" << v.text();
        const std::vector<fs::path> runs = run_folders(door_folder);
        ASSERT_EQ(runs.size(), 1u) << v.text();
        const std::string run = fs::relative(runs[0], dir.path()).string();
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"other/BBS.CFG", run + "/BOARD.APP", "srv/door/door.log"}))
            << v.text();
        EXPECT_EQ(read_file(runs[0] / "BOARD.APP"), letter);
        struct stat st {};
        ASSERT_EQ(::stat((runs[0] / "BOARD.APP").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ASSERT_EQ(::stat(runs[0].c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // The caller is told the letter's name, and nothing of the host's folders.
        EXPECT_EQ(v.row_text(23), "apply: letter written to BOARD.APP") << v.text();
        EXPECT_EQ(s.output().find(door_folder.string()), std::string::npos);
    } else {
        // Told at the prompt, before the form.
        EXPECT_TRUE(end->exited(2)) << end->describe() << "\n" << v.text();
        EXPECT_EQ(v.span(4, 1, 42), std::string("Please give this number to the author: ") + c.error + " ")
            << v.text();
        // Said in words below it, and nothing of the host's folders above the door's.
        EXPECT_TRUE(v.row_text(5).starts_with("apply: cannot write " + name + ": ")) << v.text();
        EXPECT_EQ(s.output().find(door_folder.string()), std::string::npos) << v.text();
        // The run's folder, left empty, is gone; the log says why there is no letter.
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"other/BBS.CFG", "srv/door/door.log"})) << v.text();
        const std::vector<std::string> log = log_lines(door_folder);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("\tstatus=2\tletter=none: an error report"), std::string::npos) << log[0];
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

class DoorAlias : public Sandboxed, public ::testing::WithParamInterface<const char*> {};

const char* const alias_case_names[] = {"DevStderr", "ProcSelfFd2", "DevFd5"};

// The door as the README starts it, its standard error a log and a drop file
// open on descriptor 5, read-only: through /proc's aliases, reopened on their
// own mounts, both would take the letter. The caller who types them is refused
// at the prompt; the drop file is as it was, and the log holds no letter.
TEST_P(DoorAlias, IsRefusedAtThePrompt) {
    REQUIRE_OTHER_USERS();
    TemporaryFolder dir;
    own(dir.path(), 0, 0755);
    const fs::path door_folder = dir / "srv";
    fs::create_directory(door_folder);
    own(door_folder, victim, 0700);
    const fs::path drop_file = dir / "DOOR.SYS";
    const fs::path log = dir / "apply-door.log";
    write_file(drop_file, "the BBS's drop file");
    own(drop_file, victim, 0644);
    write_file(log, "earlier\n");
    own(log, victim, 0644);
    Options options = as_victim(
        {"/bin/sh", "-c",
         "exec 5<" + drop_file.string() + "; exec " + door_command.string() + " " + door_folder.string() + " 2>>" +
             log.string()});
    options.environment = this_builds_path();
    Session s(options);
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    expect_refused_at_the_prompt(s, GetParam(), 70);
    EXPECT_EQ(read_file(drop_file), "the BBS's drop file");
    struct stat status {};
    ASSERT_EQ(::stat(drop_file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    const std::string logged = read_file(log);
    EXPECT_TRUE(logged.starts_with("earlier\n")) << logged;
    EXPECT_EQ(logged.find("Dear Coordinator"), std::string::npos) << logged;
    // The run's own folder, left empty, is gone: the door's log alone stays.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"DOOR.SYS", "apply-door.log", "srv/door.log"}));
}

INSTANTIATE_TEST_SUITE_P(Names, DoorAlias, ::testing::Values("\\dev\\stderr", "\\proc\\self\\fd\\2", "\\dev\\fd\\5"),
                         [](const auto& info) { return alias_case_names[info.index]; });

// What the script says, and its status.
std::pair<std::string, int> script_says(const std::string& command) {
    FILE* out = popen((command + " 2>&1").c_str(), "r");
    if (out == nullptr) return {"popen failed", -1};
    std::string said;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, out) != nullptr) said += chunk;
    const int status = pclose(out);
    return {said, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Called without a folder, or with one it cannot use, the script says so and starts nothing.
TEST(DoorScript, RefusesWhatItCannotUse) {
    TemporaryFolder dir;
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Root may write anywhere: the door's user is someone else.
    const std::string as_user = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    ASSERT_EQ(::chown(dir.path().c_str(), ::geteuid() == 0 ? 65534 : ::geteuid(), static_cast<gid_t>(-1)), 0);
    const std::string script = door_command.string();
    std::string user = script_says(as_user + "id -un").first;
    user.pop_back();
    const std::pair<std::string, std::string> cases[] = {
        {script, "usage: apply-door FOLDER [APPLY-OPTION]...\n"},
        {script + " /srv/no-such-folder", "apply-door: /srv/no-such-folder: no such folder\n"},
        {script + " " + (dir / "x").string() + " --socket 3", "apply-door: " + (dir / "x").string() + ": no such folder\n"},
        {as_user + script + " " + (dir / "locked").string(),
         "apply-door: " + (dir / "locked").string() + ": " + user + " may not write in this folder\n"},
    };
    for (const auto& [command, said] : cases) {
        const auto [out, status] = script_says(command);
        EXPECT_EQ(out, said) << command;
        EXPECT_EQ(status, 2) << command;
    }
    EXPECT_EQ(dir.entries(), std::set<std::string>{"locked"});
}

// Each caller's folder is their own: two who type the same name leave two
// letters, and the log has a line for each run, what the drop file says of
// the caller among it, control bytes escaped.
using DoorRuns = Sandboxed;

TEST_F(DoorRuns, TwoCallersOfTheSameNameLeaveTwoLettersAndALineEach) {
    TemporaryFolder dir;
    const fs::path door = dir / "door";
    fs::create_directory(door);
    write_file(dir / "door32.sys", testing_support::lines({"2", "-1", "57600", "ENiGMA-BBS 0.0.14", "4", "Ann Example",
                                                           "ann\x1b[31m", "10", "546", "1", "3"},
                                                          "\r\n"));
    const std::optional<Ending> first = call(door, {}, "board.app");
    const std::optional<Ending> second = call(door, {"--dropfile", (dir / "door32.sys").string()}, "board.app");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->exited(0)) << first->describe();
    EXPECT_TRUE(second->exited(0)) << second->describe();
    const std::vector<fs::path> runs = run_folders(door);
    ASSERT_EQ(runs.size(), 2u);
    for (const fs::path& run : runs) EXPECT_EQ(read_file(run / "BOARD.APP"), letter) << run;
    const std::vector<std::string> log = log_lines(door);
    ASSERT_EQ(log.size(), 2u);
    // The drop file's node names the second run's folder; the first has the script's process id.
    EXPECT_NE(runs[0].filename().string().find("-node3-") == std::string::npos,
              runs[1].filename().string().find("-node3-") == std::string::npos);
    for (const std::string& line : log) {
        EXPECT_TRUE(line.find("\tstatus=0\tletter=" + door.string() + "/") != std::string::npos) << line;
        EXPECT_TRUE(line.ends_with("/BOARD.APP\talias=") || line.ends_with("/BOARD.APP\talias=ann\\033[31m")) << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    }
    EXPECT_NE(log[1].find("\tnode=3\t"), std::string::npos) << log[1];
    EXPECT_NE(log[0].find("\tnode=none\t"), std::string::npos) << log[0];
}

// A caller who ends at the prompt leaves no letter and no folder; the log says why.
TEST_F(DoorRuns, ARunWithoutALetterIsLoggedWithWhy) {
    TemporaryFolder dir;
    const fs::path door = dir / "door";
    fs::create_directory(door);
    const std::optional<Ending> end = call(door, {}, "");
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited(1)) << end->describe();
    EXPECT_TRUE(run_folders(door).empty());
    const std::vector<std::string> log = log_lines(door);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("\tstatus=1\tletter=none: the caller chose to end\t"), std::string::npos) << log[0];
}

// The board's hang-up signal to the door's process group: the program ends
// as SIGHUP ends it, giving the terminal back, not killed with the sandbox;
// the script logs the run.
TEST_F(DoorRuns, TheBoardsHangUpSignalEndsTheProgramItselfAndIsLogged) {
    for (const int sig : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(sig);
        TemporaryFolder dir;
        const fs::path door = dir / "door";
        fs::create_directory(door);
        Session s(door_run(door));
        ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
        ASSERT_EQ(::kill(-s.pid(), sig), 0);
        const std::optional<Ending> end = s.wait_exit();
        ASSERT_TRUE(end);
        EXPECT_TRUE(end->exited(128 + sig)) << end->describe();
        EXPECT_TRUE(terminal_given_back(s));
        const std::vector<std::string> log = log_lines(door);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("\tstatus=" + std::to_string(128 + sig) + "\tletter=none: ended by signal " +
                              std::to_string(sig)),
                  std::string::npos)
            << log[0];
    }
}

// A board that starts the door with SIGHUP ignored (as nohup does) keeps it so for the program.
TEST_F(DoorRuns, AHangUpSignalIgnoredByTheBoardStaysIgnored) {
    TemporaryFolder dir;
    const fs::path door = dir / "door";
    fs::create_directory(door);
    Options options = door_run(door);
    options.ignore_hangup = true;
    Session s(options);
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    ASSERT_EQ(::kill(-s.pid(), SIGHUP), 0);
    s.pump(300ms);
    ASSERT_TRUE(s.running());
    s.send("\r");
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited(1)) << end->describe();
    EXPECT_EQ(log_lines(door).size(), 1u);
}

// doc/doors.md shows the script that these tests run, line for line, and the README points there.
TEST(DoorDocumentation, TheDoorsDocumentShowsTheTestedScript) {
    std::istringstream script(read_file(door_command));
    ASSERT_FALSE(script.str().empty()) << "no " << door_command;
    std::string shown;
    for (std::string line; std::getline(script, line);) shown += (line.empty() ? "" : "    " + line) + "\n";
    EXPECT_NE(read_file(source_root / "doc" / "doors.md").find(shown), std::string::npos)
        << "doc/doors.md does not show " << door_command << " as it is:\n"
        << shown;
    EXPECT_NE(read_file(source_root / "README.md").find("[doc/doors.md](doc/doors.md)"), std::string::npos);
}

}  // namespace
}  // namespace e2e
