#include <gtest/gtest.h>

#include <sstream>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

const std::string usage_line = "Usage: apply [OPTION]...\n";
const std::string version_line = "apply " APPLY_VERSION "\n";

struct Reply {
    const char* what;
    std::vector<std::string> arguments;
    std::string first_line;
};

const Reply replies[] = {
    {"help", {"--help"}, usage_line},
    {"help, short", {"-h"}, usage_line},
    {"version", {"--version"}, version_line},
    {"the first of the two decides", {"--version", "--help"}, version_line},
    {"after other arguments", {"board.app", "--help"}, usage_line},
    {"the short help first", {"-h", "--version"}, usage_line},
};

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

TEST(CommandLine, HelpAndVersionPrintOnStandardOutputAndLeaveTheTerminalAlone) {
    for (const Reply& r : replies) {
        SCOPED_TRACE(r.what);
        TemporaryFolder dir;
        Options options;
        options.arguments = r.arguments;
        options.stdout_path = (dir / "out").string();
        Session s(options);
        const std::optional<Ending> end = s.wait_exit();
        ASSERT_TRUE(end) << "still running\n" << s.screen().text();
        EXPECT_TRUE(end->exited(0)) << end->describe();
        EXPECT_EQ(first_line(read_file(dir / "out")), r.first_line);
        EXPECT_EQ(s.output(), "");
        EXPECT_TRUE(terminal_as_found(s));
        EXPECT_EQ(dir.entries(), std::set<std::string>{"out"});
    }
}

// As GNU tools give it: the version, the copyright and the licence.
TEST(CommandLine, VersionGivesCopyrightAndLicence) {
    TemporaryFolder dir;
    Options options;
    options.arguments = {"--version"};
    options.stdout_path = (dir / "out").string();
    Session s(options);
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(read_file(dir / "out"), version_line +
                                          "Copyright (C) 2026 The apply maintainers.\n"
                                          "License MIT: <https://opensource.org/licenses/MIT>.\n"
                                          "This is free software: you are free to change and redistribute it.\n"
                                          "There is NO WARRANTY, to the extent permitted by law.\n");
}

TEST(CommandLine, UsageSaysWhatTheProgramDoesItsKeysAndWhereTheManualIs) {
    TemporaryFolder dir;
    Options options;
    options.arguments = {"--help"};
    options.stdout_path = (dir / "out").string();
    Session s(options);
    ASSERT_TRUE(s.wait_exit());
    const std::string usage = read_file(dir / "out");
    for (const char* part : {"application form", "letter", "Enter", "Backspace", "Ctrl-Break", "standard input",
                             "have\nno effect", "man apply", "Exit status", "Report bugs"}) {
        EXPECT_NE(usage.find(part), std::string::npos) << part << " missing from\n" << usage;
    }
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
}

TEST(CommandLine, HelpOnTheTerminalIsPlainLines) {
    Options options;
    options.rows = 60;
    options.arguments = {"--help"};
    Session s(options);
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited(0)) << end->describe();
    EXPECT_EQ(s.screen().row_text(1), "Usage: apply [OPTION]...");
    EXPECT_EQ(s.output().find('\033'), std::string::npos) << s.output();
    EXPECT_TRUE(terminal_as_found(s));
}

TEST(CommandLine, UnwritableStandardOutputIsReportedOnStandardError) {
    Options options;
    options.arguments = {"--help"};
    options.stdout_path = "/dev/full";
    Session s(options);
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited(2)) << end->describe();
    EXPECT_EQ(s.screen().row_text(1), "apply: standard output: No space left on device");
    EXPECT_TRUE(terminal_as_found(s));
}

// Boards add their own words to a door's command line.
TEST(CommandLine, OperandsHaveNoEffect) {
    Options options;
    options.arguments = {"board.app", "3", "-", "--", "-x", "--help"};
    Session s(options);
    EXPECT_TRUE(reach_prompt(s)) << s.screen().text();
}

// As GNU tools refuse them, before the terminal is touched.
TEST(CommandLine, UnknownOptionsAndBadValuesAreRefusedOnStandardError) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-x"}, "apply: unrecognized option '-x'\n"},
        {{"board.app", "-V"}, "apply: unrecognized option '-V'\n"},
        {{"--HELP"}, "apply: unrecognized option '--HELP'\n"},
        {{"--socket=3", "--idle", "5 minutes"}, "apply: invalid argument '5 minutes' for '--idle'\n"},
        {{"--dropfile"}, "apply: option '--dropfile' requires an argument\n"},
        {{"--utf8"}, "apply: option '--utf8' needs --dropfile or --socket\n"},
    };
    for (const auto& [arguments, said] : cases) {
        SCOPED_TRACE(said);
        TemporaryFolder dir;
        Options options;
        options.arguments = arguments;
        options.stderr_path = (dir / "err").string();
        Session s(options);
        const std::optional<Ending> end = s.wait_exit();
        ASSERT_TRUE(end) << "still running\n" << s.screen().text();
        EXPECT_TRUE(end->exited(2)) << end->describe();
        EXPECT_EQ(read_file(dir / "err"), said + "Try 'apply --help' for more information.\n");
        EXPECT_EQ(s.output(), "");
        EXPECT_TRUE(terminal_as_found(s));
        EXPECT_EQ(dir.entries(), std::set<std::string>{"err"});
    }
}

}  // namespace
}  // namespace e2e
