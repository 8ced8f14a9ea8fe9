/*
 * Checks how parse_command_line turns a list of words into a CommandLine: what to do, the option
 * values, and for a refusal the message. Each parser test passes its words through one small
 * helper and compares the fields that come back, so the tests share no state and may run in any
 * order. The last test reads usage_text instead, searching it for phrases and measuring its lines.
 */
#include "apply/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace apply {
namespace {

// The words are the arguments alone, with no program name in front: {"--help"} is a whole command
// line.
CommandLine parsed(const std::vector<const char*>& words) { return parse_command_line(words); }

using Action = CommandLine::Action;

struct Refusal {
    std::vector<const char*> words;
    const char* why;
};

TEST(CommandLine, RefusesWhatItDoesNotKnowNamingTheWordAndTheOption) {
    // Rows with a bad --telnet or --idle value begin with --socket=3, so that door mode is on and
    // the value is the one thing wrong. An empty value differs from a missing one: --dropfile= is
    // invalid, --dropfile alone requires an argument. 24856d would be 24856 * 86400 = 2147558400
    // seconds, past the 2147483647 of a 32-bit int.
    const Refusal refusals[] = {
        {{"-x"}, "unrecognized option '-x'"},
        {{"-V"}, "unrecognized option '-V'"},
        {{"-hx"}, "unrecognized option '-hx'"},
        {{"--HELP"}, "unrecognized option '--HELP'"},
        {{"--helpx"}, "unrecognized option '--helpx'"},
        {{"-help"}, "unrecognized option '-help'"},
        {{"---"}, "unrecognized option '---'"},
        {{"-h=1"}, "unrecognized option '-h=1'"},
        {{"board.app", "-x", "--help"}, "unrecognized option '-x'"},
        {{"--help=yes"}, "option '--help' doesn't allow an argument"},
        {{"--socket", "4", "--utf8="}, "option '--utf8' doesn't allow an argument"},
        {{"--dropfile"}, "option '--dropfile' requires an argument"},
        {{"--dropfile="}, "invalid argument '' for '--dropfile'"},
        {{"--socket", "x"}, "invalid argument 'x' for '--socket'"},
        {{"--socket=-2"}, "invalid argument '-2' for '--socket'"},
        {{"--socket=+3"}, "invalid argument '+3' for '--socket'"},
        {{"--socket=3 "}, "invalid argument '3 ' for '--socket'"},
        {{"--socket", "2147483648"}, "invalid argument '2147483648' for '--socket'"},
        {{"--socket=3", "--telnet=yes"}, "invalid argument 'yes' for '--telnet'"},
        {{"--socket=3", "--telnet", "ON"}, "invalid argument 'ON' for '--telnet'"},
        {{"--socket=3", "--idle", "5x"}, "invalid argument '5x' for '--idle'"},
        {{"--socket=3", "--idle", "-5"}, "invalid argument '-5' for '--idle'"},
        {{"--socket=3", "--idle", "m"}, "invalid argument 'm' for '--idle'"},
        {{"--socket=3", "--idle", "1.5m"}, "invalid argument '1.5m' for '--idle'"},
        {{"--socket=3", "--idle", "24856d"}, "invalid argument '24856d' for '--idle'"},
        {{"--input-charset=utf-8"}, "invalid argument 'utf-8' for '--input-charset'"},
        // What means something in door mode alone, outside it.
        {{"--utf8"}, "option '--utf8' needs --dropfile or --socket"},
        {{"--idle=5m", "board.app"}, "option '--idle' needs --dropfile or --socket"},
        {{"--telnet=off"}, "option '--telnet' needs --dropfile or --socket"},
        {{"--door-info"}, "option '--door-info' needs --dropfile or --socket"},
    };
    for (const Refusal& r : refusals) {
        const CommandLine line = parsed(r.words);
        EXPECT_EQ(line.action, Action::refuse) << r.why;
        EXPECT_EQ(line.refusal, r.why);
    }
}

TEST(CommandLine, TheFirstOfHelpVersionAndARefusalDecides) {
    // The first deciding word from the left wins, so --help hides the missing value of a later
    // --socket. The need for door mode is judged after that: --utf8 --help gives help, though
    // --utf8 alone is refused.
    const std::pair<std::vector<const char*>, Action> cases[] = {
        {{"--help"}, Action::help},
        {{"-h", "--version"}, Action::help},
        {{"--version", "--help"}, Action::version},
        {{"--version", "-x"}, Action::version},
        {{"--help", "--socket"}, Action::help},
        {{"--utf8", "--help"}, Action::help},
        {{"board.app", "--version"}, Action::version},
        {{"--socket", "--help"}, Action::refuse},  // "--help" is --socket's value
    };
    for (const auto& [words, action] : cases) EXPECT_EQ(parsed(words).action, action) << words.front();
}

TEST(CommandLine, OperandsAndAllAfterTwoDashesHaveNoEffect) {
    // A lone "-" counts as an operand, and after "--" even --socket=9 is one, so door_mode stays
    // false.
    for (const std::vector<const char*>& words :
         {std::vector<const char*>{}, {"board.app"}, {"-"}, {"--"}, {"--", "-x", "--help"}, {"1", "38400", "--", "--socket=9"}}) {
        const CommandLine line = parsed(words);
        EXPECT_EQ(line.action, Action::run);
        EXPECT_FALSE(line.door_mode());
        EXPECT_FALSE(line.input_cp437);
    }
}

TEST(CommandLine, DoorOptionsInBothForms) {
    // Both lists spell the same settings, with the operand last and then first. The charset is
    // taken as cp437 or CP437, while --telnet refuses ON.
    for (const std::vector<const char*>& words :
         {std::vector<const char*>{"--dropfile", "/bbs/node3/door32.sys", "--socket", "7", "--utf8", "--telnet", "off",
                                   "--idle", "90s", "--input-charset", "cp437", "3"},
          {"3", "--dropfile=/bbs/node3/door32.sys", "--socket=7", "--utf8", "--telnet=off", "--idle=90s",
           "--input-charset=CP437"}}) {
        const CommandLine line = parsed(words);
        EXPECT_EQ(line.action, Action::run);
        EXPECT_TRUE(line.door_mode());
        EXPECT_EQ(line.dropfile, "/bbs/node3/door32.sys");
        EXPECT_EQ(line.socket, 7);
        EXPECT_TRUE(line.utf8);
        EXPECT_EQ(line.telnet, TelnetChoice::off);
        EXPECT_EQ(line.idle_seconds, 90);
        EXPECT_TRUE(line.input_cp437);
    }
    // -1 is accepted where -2 is refused, and as a separate word it is still the value although it
    // starts with a dash.
    EXPECT_EQ(parsed({"--socket=-1"}).socket, -1);
    EXPECT_EQ(parsed({"--socket", "-1"}).socket, -1);
    EXPECT_EQ(parsed({"--socket=0", "--telnet=on"}).telnet, TelnetChoice::on);
    // Left out, --telnet and --idle can be told from a given value: automatic is neither on nor
    // off, and nullopt is not 0.
    EXPECT_EQ(parsed({"--socket=0"}).telnet, TelnetChoice::automatic);
    EXPECT_EQ(parsed({"--socket=0"}).idle_seconds, std::nullopt);
    EXPECT_EQ(parsed({"--socket=3", "--door-info"}).action, Action::door_info);
    // The last of an option given twice counts.
    EXPECT_EQ(parsed({"--socket=3", "--socket=4"}).socket, 4);
}

TEST(CommandLine, IdleTimesAreTimeoutsForm) {
    // No suffix means seconds; 2d is 2 * 86400 = 172800. 24855d makes 2147472000, the most whole
    // days whose seconds fit a 32-bit int.
    const std::pair<const char*, int> cases[] = {
        {"300", 300}, {"0", 0},       {"90s", 90},       {"5m", 300},
        {"1h", 3600}, {"2d", 172800}, {"0m", 0},         {"24855d", 24855 * 86400},
    };
    for (const auto& [text, seconds] : cases) {
        // The string has a name because c_str() points into it and must stay valid during the
        // parse.
        const std::string option = std::string("--idle=") + text;
        EXPECT_EQ(parsed({"--socket=3", option.c_str()}).idle_seconds, seconds) << text;
    }
}

TEST(CommandLine, UsageListsTheOptionsTheExitStatusesAndWhereToReportBugs) {
    const std::string usage(usage_text());
    for (const char* part : {"--help", "--version", "--dropfile", "--socket", "--utf8", "--telnet=on|off", "--idle",
                             "--input-charset=cp437", "--door-info", "Exit status", "Report bugs to",
                             "no effect: boards add their own"}) {
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    }
    std::istringstream lines(usage);
    // At most 79 bytes to a line, so the usage text does not wrap at 80 columns.
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
}

}  // namespace
}  // namespace apply
