/*
 * Checks how parse_drop_file reads four formats of drop file into one DropFile, or returns a
 * DropFileError with a line number and a text. The samples in board_drop_files() go through
 * with_handle and then parsed, which turns a parse error into a test failure. Other tests write
 * small files of their own to fix the faults, line ends and time limits; the fault test calls the
 * parser directly because there the error is the result wanted. The last one covers printable,
 * whose kind of escape also appears in a fault text.
 */
#include "apply/drop_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/board_drop_files.h"

namespace apply {
namespace {

using testing_support::board_drop_files;
using testing_support::BoardDropFile;
using Format = DropFile::Format;
using Emulation = DropFile::Emulation;

// Puts the digit 9 in place of the first {fd}, the 4 being that marker's length; bytes without the
// marker come back unchanged. A sample with the marker as its handle is therefore expected to
// yield 9.
std::string with_handle(std::string bytes) {
    const std::size_t at = bytes.find("{fd}");
    return at == std::string::npos ? bytes : bytes.substr(0, at) + '9' + bytes.substr(at + 4);
}

// A parse error is recorded without stopping the test, and the default DropFile returned then can
// make later comparisons fail as well: the first message is the one to read. The node1 in the
// folder is not taken for a node number, since the CHAIN.TXT samples expect none.
DropFile parsed(const std::string& bytes, const std::string& name) {
    const auto result = parse_drop_file(bytes, "/bbs/node1/" + name);
    if (const DropFileError* error = std::get_if<DropFileError>(&result)) {
        ADD_FAILURE() << name << " line " << error->line << ": " << error->what;
        return {};
    }
    return std::get<DropFile>(result);
}

// What one sample should give. In the table the handle is -1 for every format but DOOR32.SYS, and
// rows is 0 for DOOR32.SYS and DORINFO; an empty time_left means no known limit.
struct Expected {
    const char* board;
    Format format;
    int handle;
    const char* real_name;
    const char* alias;
    std::optional<int> node;
    std::optional<int> time_left;
    Emulation emulation;
    int rows;
    long long rate;
    bool decoded;
};

TEST(DropFile, ReadsWhatEachBoardReallyWrites) {
    const Expected expected[] = {
        {"Synchronet socket", Format::door32_sys, 9, "Ann Example", "ann", 3, 59 * 60, Emulation::ansi, 0, 115200, true},
        {"Synchronet standard", Format::door32_sys, -1, "Ann Example", "ann", 3, 59 * 60, Emulation::ansi, 0, 115200,
         true},
        {"WWIV", Format::door32_sys, 9, "Ann Example", "ann", 2, 3540, Emulation::ansi, 0, 38400, false},
        {"ENiGMA", Format::door32_sys, -1, "Ann Example", "ann", 1, 546 * 60, Emulation::ansi, 0, 57600, false},
        {"Mystic", Format::door32_sys, 0, "Ann Example", "ann", 4, 58 * 60, Emulation::ansi, 0, 38400, false},
        // 32699 minutes is past a day: no limit known.
        {"EleBBS", Format::door32_sys, 9, "Ann Example", "ann", 1, std::nullopt, Emulation::ansi, 0, 115200, false},
        {"Maximus NG", Format::door32_sys, 9, "Ann Example", "ann", 2, 45 * 60, Emulation::ansi, 0, 38400, false},
        {"Envy", Format::door32_sys, 7, "Ann Example", "ann", 1, 3600, Emulation::ansi, 0, 38400, false},
        {"Synchronet DOOR.SYS", Format::door_sys, -1, "Ann Example", "ann", 3, 3540, Emulation::ansi, 24, 115200,
         false},
        {"WWIV DOOR.SYS", Format::door_sys, -1, "Ann Example", "", 2, 3540, Emulation::ansi, 25, 38400, false},
        {"ENiGMA DOOR.SYS", Format::door_sys, -1, "Ann Example", "ann", 1, 15360, Emulation::ansi, 25, 57600, false},
        {"Maximus NG DOOR.SYS", Format::door_sys, -1, "Ann Example", "ann", 2, 2700, Emulation::ansi, 0, 38400, false},
        {"Synchronet DORINFO", Format::dorinfo_def, -1, "ANN EXAMPLE", "", 10, 59 * 60, Emulation::ansi, 0, 115200,
         false},
        {"ENiGMA DORINFO", Format::dorinfo_def, -1, "ann", "", 1, 546 * 60, Emulation::avatar, 0, 57600, false},
        {"WWIV CHAIN.TXT", Format::chain_txt, -1, "Ann Example", "ann", std::nullopt, 3540, Emulation::ansi, 25, 0,
         false},
        {"Synchronet CHAIN.TXT", Format::chain_txt, -1, "ANN EXAMPLE", "ANN", std::nullopt, 3540, Emulation::ansi, 24,
         115200, false},
    };
    // The loop indexes both tables with one i, so their sizes must agree first. A new sample needs
    // its row at the same place.
    ASSERT_EQ(std::size(expected), board_drop_files().size());
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const BoardDropFile& file = board_drop_files()[i];
        const Expected& e = expected[i];
        // Stops at the first row out of order, since the comparisons after it would be against
        // another board's file.
        ASSERT_STREQ(file.board, e.board);
        SCOPED_TRACE(file.board);
        const DropFile d = parsed(with_handle(file.bytes), file.name);
        EXPECT_EQ(d.format, e.format);
        EXPECT_EQ(d.handle, e.handle);
        EXPECT_EQ(d.real_name, e.real_name);
        EXPECT_EQ(d.alias, e.alias);
        EXPECT_EQ(d.node, e.node);
        EXPECT_EQ(d.time_left_seconds, e.time_left);
        EXPECT_EQ(d.emulation, e.emulation);
        EXPECT_EQ(d.rows, e.rows);
        EXPECT_EQ(d.line_rate, e.rate);
        EXPECT_EQ(d.telnet_decoded, e.decoded);
    }
}

// Renamed, the files are still told apart: DOOR.SYS and DORINFO by their
// lines, DOOR32.SYS by its shape.
TEST(DropFile, IsToldByContentUnderAnyName) {
    const std::pair<const char*, Format> cases[] = {
        {"Synchronet standard", Format::door32_sys}, {"WWIV DOOR.SYS", Format::door_sys},
        {"ENiGMA DOOR.SYS", Format::door_sys},       {"Synchronet DORINFO", Format::dorinfo_def},
    };
    for (const auto& [board, format] : cases) {
        for (const BoardDropFile& file : board_drop_files()) {
            if (std::string(file.board) != board) continue;
            // Two of these names belong to other formats for some of the samples: a DOOR.SYS
            // called CHAIN.TXT must still be read as DOOR.SYS.
            for (const char* name : {"drop.txt", "CHAIN.TXT", "door32.sys"}) {
                EXPECT_EQ(parsed(with_handle(file.bytes), name).format, format) << board << " as " << name;
            }
        }
    }
    // Without a name of its own, a DORINFO names no node.
    for (const char* name : {"DORINFO.DEF", "dorinfo12.def", "drop.txt"}) {
        // Sample 12 is the Synchronet DORINFO, which gives node 10 under its own name. A name with
        // no digit or with two tells no node; dorinfo3.def, with one, tells 3.
        EXPECT_EQ(parsed(board_drop_files()[12].bytes, name).node, std::nullopt) << name;
    }
    EXPECT_EQ(parsed(board_drop_files()[12].bytes, "dorinfo3.def").node, 3);
}

struct Fault {
    const char* what;
    std::string bytes;
    const char* name;
    int line;
    const char* said;
};

TEST(DropFile, ALineThatDoesNotParseIsNamed) {
    using testing_support::lines;
    const Fault faults[] = {
        {"empty", "", "door32.sys", 1, "missing: the file ends after 0 lines"},
        {"short", lines({"2", "5", "38400"}, "\n"), "door32.sys", 4, "missing: the file ends after 3 lines"},
        {"handle", lines({"2", "five", "38400", "X", "1", "A", "a", "1", "60", "1", "1"}, "\n"), "door32.sys", 2,
         "the handle: \"five\" is not a number"},
        {"handle below -1", lines({"2", "-5", "38400", "X", "1", "A", "a", "1", "60", "1", "1"}, "\n"), "door32.sys", 2,
         "the handle: \"-5\" is out of range"},
        {"minutes", lines({"2", "5", "38400", "X", "1", "A", "a", "1", "1h", "1", "1"}, "\n"), "door32.sys", 9,
         "the minutes left: \"1h\" is not a number"},
        {"WWIV's seconds", lines({"0", "5", "38400", "WWIV 5", "1", "A", "a", "1", "", "1", "1"}, "\n"), "door32.sys", 9,
         "the seconds left: \"\" is not a number"},
        {"control bytes shown escaped", lines({"2", "5", "38400", "X", "1", "A", "a", "1", "6\x1b[2J", "1", "1"}, "\n"),
         "door32.sys", 9, "the minutes left: \"6\\033[2J\" is not a number"},
        {"node", lines({"2", "5", "38400", "X", "1", "A", "a", "1", "60", "1", "-1"}, "\n"), "door32.sys", 11,
         "the node: \"-1\" is out of range"},
        {"DOOR.SYS port", testing_support::door_sys("LOCAL", "0", "1", "A", "60", "GR", "25", "", "\n"), "door.sys", 1,
         "the port: \"LOCAL\" is not COMn:"},
        {"DOOR.SYS rows", testing_support::door_sys("COM1:", "0", "1", "A", "60", "GR", "x", "", "\n"), "door.sys", 21,
         "the screen rows: \"x\" is not a number"},
        {"DORINFO rate", lines({"B", "S", "S", "COM1", "FAST BAUD,N,8,1", "0", "A", "", "", "1", "1", "9"}, "\n"),
         "dorinfo1.def", 5, "the line rate: \"FAST BAUD,N,8,1\" is not a number"},
        {"CHAIN.TXT",
         lines({"1", "a", "A", "", "1", "F", "0", "", "80", "25", "1", "0", "0", "1", "1", "3540.x", "", "", "", "0"},
               "\n"),
         "chain.txt", 16, "the seconds left: \"3540.x\" is not a number"},
        {"no drop file", "hello\nworld\n", "notes.txt", 1,
         "no drop file: neither DOOR32.SYS, DOOR.SYS, DORINFOn.DEF nor CHAIN.TXT"},
    };
    for (const Fault& f : faults) {
        const auto result = parse_drop_file(f.bytes, f.name);
        const DropFileError* error = std::get_if<DropFileError>(&result);
        // Ends the test when a faulty file parses, because error is null then and the next lines
        // read through it.
        ASSERT_NE(error, nullptr) << f.what;
        EXPECT_EQ(error->line, f.line) << f.what;
        EXPECT_EQ(error->what, f.said) << f.what;
    }
}

TEST(DropFile, LineEndsAndTheEndOfFileByte) {
    const std::string body = "2\n5\n38400\nX\n1\nAnn Example\nann\n1\n60\n1\n3";
    // The byte 0x1A ends the text even in the middle of a line, so "3" followed by it and garbage
    // still gives node 3. The node is on the last line, where each ending touches it.
    for (const std::string& bytes : {body, body + "\n", body + "\r\n\x1a", body + "\x1a garbage\n"}) {
        const DropFile d = parsed(bytes, "door32.sys");
        EXPECT_EQ(d.node, 3);
        EXPECT_EQ(d.alias, "ann");
    }
    // Blanks around numbers and names, as some boards pad them.
    const DropFile padded = parsed("2\n 5 \n38400\nX\n1\n Ann Example \n\tann\n1\n 60\n1\n3\n", "door32.sys");
    EXPECT_EQ(padded.handle, 5);
    EXPECT_EQ(padded.real_name, "Ann Example");
    EXPECT_EQ(padded.alias, "ann");
    EXPECT_EQ(padded.time_left_seconds, 3600);
}

TEST(DropFile, TimeLeftOfNothingOrOverADayIsNoLimit) {
    // A full day is the longest limit kept: 1440 * 60 = 86400, and 1441 gives none. Zero, negative
    // and huge minutes mean no limit rather than a fault, unlike a handle of -5, which is refused.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", std::nullopt}, {"-5", std::nullopt}, {"1", 60}, {"1440", 86400}, {"1441", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& [minutes, seconds] : cases) {
        const std::string bytes = std::string("2\n5\n38400\nX\n1\nA\na\n1\n") + minutes + "\n1\n3\n";
        EXPECT_EQ(parsed(bytes, "door32.sys").time_left_seconds, seconds) << minutes;
    }
}

TEST(DropFile, PrintableEscapesWhatATerminalWouldAct) {
    EXPECT_EQ(printable("Ann"), "Ann");
    // The backslash is doubled so that a real one can't be mistaken for the start of an escape.
    EXPECT_EQ(printable("a\\b"), "a\\\\b");
    EXPECT_EQ(printable("\x1b[2J\r\n\x7f"), "\\033[2J\\015\\012\\177");
    // 0x82 becomes the three octal digits 202. The literal is split because e is a hex digit and
    // would otherwise be read into the \x82.
    EXPECT_EQ(printable("Ren\x82" "e"), "Ren\\202e");
}

}  // namespace
}  // namespace apply
