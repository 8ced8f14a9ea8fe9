// A name the writer would refuse for what it tells before anything is opened
// is reported at the prompt, before the sixteen answers are typed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/other_user.h"
#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

struct RefusedName {
    const char* case_name;
    const char* typed;
    int error;
};

void PrintTo(const RefusedName& c, std::ostream* out) { *out << c.case_name; }

const RefusedName refused_names[] = {
    {"TwoDots", "my.board.app", 64},       {"Wildcard", "board.ap?", 64},
    {"Semicolon", "board;1", 64},          {"LongExtensionAfterADot", "abcdefghi.txt", 64},
    {"OtherDrive", "D:board.app", 68},     {"Keyboard", "kybd:", 54},
    {"PipeDevice", "pipe:", 68},           {"PrinterOption", "lpt1:text", 64},
    {"MissingFolder", "NOPE\\X.APP", 76},  {"MissingFolderBySlash", "NOPE/X.APP", 76},
    {"FileAsAFolder", "FILE\\X.APP", 76},
};

class NameAtThePrompt : public ::testing::TestWithParam<RefusedName> {};

// The report stands under the typed name; the form is never drawn, no file is
// made, and the answers typed ahead with the name are dropped.
TEST_P(NameAtThePrompt, IsReportedBeforeTheForm) {
    const RefusedName& c = GetParam();
    const TemporaryFolder dir;
    write_file(dir / "FILE", "");
    Session s;
    ASSERT_TRUE(reach_prompt(s));
    s.send(std::string(c.typed) + "\r" + typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(2)) << end->describe();

    const VtScreen& v = s.screen();
    EXPECT_EQ(v.row_text(1), "What Should I call the application file (*.APP)");
    EXPECT_EQ(v.span(2, 2, 1 + static_cast<int>(std::string_view(c.typed).size())), c.typed);
    EXPECT_EQ(v.row_text(3), "An error has occured, Abnormal program termination.");
    EXPECT_EQ(v.cell(3, 1).fg, pc(14));
    EXPECT_EQ(v.row_text(4), "Please give this number to the author: " + std::to_string(c.error));
    EXPECT_EQ(v.cell(4, 41).fg, pc(12));
    EXPECT_EQ(v.text().find(last_advert_text), std::string::npos) << "the form was drawn";
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"FILE"}));
    EXPECT_TRUE(terminal_given_back(s));
}

INSTANTIATE_TEST_SUITE_P(Refused, NameAtThePrompt, ::testing::ValuesIn(refused_names),
                         [](const auto& info) { return std::string(info.param.case_name); });

// A printer that is not there is told at the prompt, whoever runs it: the
// writer opens a device and never makes one, even where /dev may be written.
TEST(NameAtThePrompt, APrinterThatIsNotThereIsReportedBeforeTheForm) {
    if (std::filesystem::exists("/dev/lp2")) GTEST_SKIP() << "this machine has a third printer port";
    const TemporaryFolder dir;
    Options options;
    options.stderr_path = (dir / "error").string();
    Session s(options);
    ASSERT_TRUE(reach_prompt(s));
    s.send("lpt3:\r" + typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(2)) << end->describe();
    EXPECT_EQ(s.screen().row_text(4), "Please give this number to the author: 68");
    EXPECT_EQ(s.screen().text().find(last_advert_text), std::string::npos) << "the form was drawn";
    EXPECT_EQ(read_file(dir / "error"),
              "apply: cannot write lpt3:: the device /dev/lp2 is not there (No such file or directory, error 68)\n");
    EXPECT_FALSE(std::filesystem::exists("/dev/lp2"));
}

// Keys typed ahead never reach the shell after the report: the run started
// from a shell that reads a line once it ends gets only what is typed then.
TEST(NameAtThePrompt, KeysTypedAheadNeverReachTheShell) {
    const TemporaryFolder dir;
    Options options;
    options.binary = "/bin/sh";
    options.arguments = {"-c", std::string(APPLY_BINARY) + "; echo ended; read -r line; echo \"read:$line.\""};
    Session s(options);
    ASSERT_TRUE(reach_prompt(s));
    s.send("my.board.app\r" + typed_answers());
    ASSERT_TRUE(s.wait_for_text("ended")) << s.screen().text();
    s.send("after\r");
    ASSERT_TRUE(s.wait_for_text("read:")) << s.screen().text();
    EXPECT_NE(s.screen().text().find("read:after."), std::string::npos) << s.screen().text();
    EXPECT_TRUE(dir.entries().empty());
    s.wait_exit();
}

// Input from a file: the same report ends the run before the answers are read.
TEST(NameAtThePrompt, RedirectedInputEndsBeforeTheAnswers) {
    const TemporaryFolder dir;
    write_file(dir / "answers", "my.board.app\r\n" + typed_answers());
    Options options;
    options.stdin_path = (dir / "answers").string();
    options.stderr_path = (dir / "error").string();
    Session s(options);
    ASSERT_TRUE(s.wait_for_text("Quorvane Application"));
    s.key("x");
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(2)) << end->describe();
    EXPECT_EQ(s.screen().row_text(4), "Please give this number to the author: 64");
    EXPECT_EQ(s.screen().text().find(last_advert_text), std::string::npos) << "the form was drawn";
    EXPECT_EQ(read_file(dir / "error"),
              "apply: cannot write my.board.app: the name breaks the PC's rules for file names (Bad file name, error "
              "64)\n");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"answers", "error"}));
}

struct UnwritableTarget {
    const char* case_name;
    // The working folder's mode (root owns it), and BOARD.APP in it: none,
    // a file of the user's own of mode 0444, or a folder.
    mode_t folder_mode;
    enum class Board { none, read_only_file, folder } board;
    // Below the report once the terminal is given back: the failure in words.
    const char* line;
};

void PrintTo(const UnwritableTarget& c, std::ostream* out) { *out << c.case_name; }

class Unwritable : public ::testing::TestWithParam<UnwritableTarget> {};

// What the open would refuse after the sixteenth answer (75: the system
// refuses access) is told at the prompt, to a user who is not root, and
// said in words on standard error, the terminal (until now nowhere).
TEST_P(Unwritable, IsReportedAtThePrompt) {
    REQUIRE_OTHER_USERS();
    const UnwritableTarget& c = GetParam();
    const TemporaryFolder dir;
    own(dir.path(), 0, c.folder_mode);
    if (c.board == UnwritableTarget::Board::read_only_file) {
        write_file(dir / "BOARD.APP", "old letter");
        own(dir / "BOARD.APP", victim, 0444);
    } else if (c.board == UnwritableTarget::Board::folder) {
        std::filesystem::create_directory(dir / "BOARD.APP");
    }
    const std::set<std::string> before = dir.entries();
    Session s(as_victim({APPLY_BINARY}));
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    expect_refused_at_the_prompt(s, "board.app", 75);
    // Long lines wrap at the terminal's edge.
    std::string said = s.screen().row_text(5) + s.screen().row_text(6);
    said.erase(said.find_last_not_of(' ') + 1);
    EXPECT_EQ(said, c.line);
    EXPECT_EQ(dir.entries(), before);
    if (c.board == UnwritableTarget::Board::read_only_file) {
        EXPECT_EQ(read_file(dir / "BOARD.APP"), "old letter");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, Unwritable,
    ::testing::Values(
        UnwritableTarget{"FolderNotWritable", 0755, UnwritableTarget::Board::none,
                         "apply: cannot write board.app: the working folder is not writable (Permission denied, error 75)"},
        UnwritableTarget{"ReadOnlyFile", 0777, UnwritableTarget::Board::read_only_file,
                         "apply: cannot write board.app: the file BOARD.APP may not be written (Permission denied, "
                         "error 75)"},
        UnwritableTarget{"FolderOfTheName", 0777, UnwritableTarget::Board::folder,
                         "apply: cannot write board.app: BOARD.APP is a folder (Is a directory, error 75)"}),
    [](const auto& info) { return std::string(info.param.case_name); });

class TooFewDescriptors : public ::testing::TestWithParam<int> {};

// A limit of open files that leaves the letter's open too few (it takes two
// at once) is refused at the prompt with 67, before the answers; until now the
// sixteen answers were typed for nothing.
TEST_P(TooFewDescriptors, IsReportedAtThePrompt) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' own checks take descriptors (a pipe to test memory) that so low a limit lacks";
#endif
    const TemporaryFolder dir;
    Options options;
    options.open_files_limit = GetParam();
    Session s(options);
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    expect_refused_at_the_prompt(s, "board.app", 67);
    EXPECT_TRUE(dir.entries().empty());
}

// The run holds six of its own (the standard streams, the terminal, the signal pipe).
INSTANTIATE_TEST_SUITE_P(Limits, TooFewDescriptors, ::testing::Values(6, 7),
                         [](const auto& info) { return "Limit" + std::to_string(info.param); });

// One more is enough for the whole run.
TEST(TooFewDescriptors, TheLeastLimitThatSufficesWritesTheLetter) {
    const TemporaryFolder dir;
    Options options;
    options.open_files_limit = 8;
    Session s(options);
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    s.send("board.app\r" + typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe() << "\n" << s.screen().text();
    EXPECT_EQ(dir.entries(), std::set<std::string>{"BOARD.APP"});
}

}  // namespace
}  // namespace e2e
