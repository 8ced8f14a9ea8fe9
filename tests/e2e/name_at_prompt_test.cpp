// A name the writer would refuse for what it tells before anything is opened
// is reported at the prompt, before the sixteen answers are typed.

#include <gtest/gtest.h>

#include <filesystem>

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
    EXPECT_EQ(read_file(dir / "error"), "apply: error 64: Bad file name\n");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"answers", "error"}));
}

}  // namespace
}  // namespace e2e
