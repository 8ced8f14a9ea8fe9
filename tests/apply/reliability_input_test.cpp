// Whole runs whose standard input is a file of any bytes: the title screen's
// key still comes from the keyboard, the name and the answers from the file.
// The letter holds what the editor entered, and a file that ends before the
// last answer ends the run with the program's report of 62 and no letter.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "apply/program.h"
#include "letter_fixture.h"
#include "stage_rig.h"
#include "support/memory_file.h"

namespace {

using apply_test::letter_with;
using testing_support::read_file;

// A whole run whose standard input is a file holding these bytes.
struct StandardInputRun : testing_support::MemoryFile, apply_test::StageRig {
    explicit StandardInputRun(std::string_view bytes)
        : MemoryFile(bytes), StageRig(runtime::Redirection{.input = true, .input_fd = fd()}) {}

    // The title screen's key typed, then the whole program.
    int run() {
        terminal.type_text("x");
        return apply::run_program(services);
    }
};

// The input ends after `complete` lines (the name and complete - 1 answers)
// and `partial` characters of the next one.
struct Cut {
    int complete;
    std::string partial;
};

void PrintTo(const Cut& cut, std::ostream* out) { *out << cut.complete << " lines, then \"" << cut.partial << '"'; }

class EndOfInput : public testing::TestWithParam<Cut> {};

TEST_P(EndOfInput, EndsWithTheProgramsReportOf62AndNoLetter) {
    const Cut cut = GetParam();
    std::string bytes;
    for (int line = 0; line < cut.complete; ++line) bytes += line == 0 ? "board.app\r\n" : "answer\r\n";
    bytes += cut.partial;
    StandardInputRun run(bytes);
    EXPECT_EQ(run.run(), 2);

    // The report starts right behind the text the input ended in: the prompt's
    // field on row 2 from column 2, or answer n on row n + 3 from column 21, the
    // logon password's (the ninth, on row 12) as stars.
    const bool in_prompt = cut.complete == 0;
    const int row = in_prompt ? 2 : cut.complete + 3;
    const int column = (in_prompt ? 2 : 21) + static_cast<int>(cut.partial.size());
    const std::string shown = row == 12 ? std::string(cut.partial.size(), '*') : cut.partial;
    EXPECT_EQ(run.glyphs(row, column - static_cast<int>(cut.partial.size()), column - 1), shown);
    EXPECT_EQ(run.glyphs(row, column, column + 50), "An error has occured, Abnormal program termination.");
    EXPECT_EQ(run.glyphs(row + 1, 1, 42), "Please give this number to the author: 62 ");
    EXPECT_TRUE(run.folder.entries().empty());
    EXPECT_EQ(run.terminal.unscripted_waits, 0) << "no exit pause";
}

std::vector<Cut> every_stage() {
    std::vector<Cut> cuts;
    for (int complete = 0; complete <= 16; ++complete) {
        cuts.push_back({complete, ""});
        cuts.push_back({complete, "half"});
    }
    return cuts;
}

INSTANTIATE_TEST_SUITE_P(EveryStage, EndOfInput, testing::ValuesIn(every_stage()), [](const auto& info) {
    const Cut& cut = info.param;
    const std::string stage = cut.complete == 0 ? "Prompt" : "Field" + std::to_string(cut.complete);
    return stage + (cut.partial.empty() ? "" : "InsideTheLine");
});

// Every byte value reaches the letter as the editor enters it from standard
// input: NUL as 254, 253 as itself, 254 not at all (it rings), editing bytes
// as their keys; lines end with CR, LF or both.
TEST(StandardInputBytes, ReachTheLetterAsEntered) {
    std::string high;
    for (int byte = 128; byte <= 252; ++byte) high += static_cast<char>(byte);
    const std::vector<std::pair<std::string, std::string>> typed_and_entered = {
        {std::string("a\0b", 3), "a\xFE" "b"},
        {"\xFD\xFE\xFD", "\xFD\xFD"},
        {"\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A", "\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A"},
        {high.substr(0, 100), high.substr(0, 100)},
        {high.substr(100), high.substr(100)},
        {"bad\x08\x08\x08good", "good"},
        {"gone\x1bkept", "kept"},
        {"\x09tab", "        tab"},
        {"\x07\x0C\x1E\x1F\xFErang", "rang"},
        {"  \"quoted\", kept  ", "  \"quoted\", kept  "},
        {"", ""},
        {"cr only", "cr only"},
        {"lf only", "lf only"},
        {"~!@#$%^&*()_+{}|:<>?", "~!@#$%^&*()_+{}|:<>?"},
        {"\x7F", "\x7F"},
        {"last", "last"},
    };
    const std::vector<std::string> line_ends = {"\r\n", "\r", "\n"};
    std::string bytes = "board.app\r";
    std::vector<std::string> entered;
    for (std::size_t i = 0; i < typed_and_entered.size(); ++i) {
        bytes += typed_and_entered[i].first + line_ends[i % line_ends.size()];
        entered.push_back(typed_and_entered[i].second);
    }
    StandardInputRun run(bytes);
    EXPECT_EQ(run.run(), 0);

    EXPECT_EQ(run.folder.entries(), std::set<std::string>{"BOARD.APP"});
    EXPECT_EQ(read_file(run.folder / "BOARD.APP"), letter_with(entered));
    EXPECT_EQ(run.rt.current_error(), 0);
}

// Characters from standard input are always waiting, so they are entered in
// batches of 16, and a batch that does not fit is refused whole: a line of
// more than 255 bytes keeps its first 240 and the last batch, when that fits
// (the bytes after the 240th modulo 16); nothing of it spills into the next answer.
TEST(StandardInputBytes, OverlongLinesKeepTheBatchesThatFit) {
    const std::size_t lengths[] = {240, 241, 255, 256, 271, 300, 1000};
    std::string bytes = "board.app\r\n";
    std::vector<std::string> entered;
    int refused_batches = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        const std::size_t length = i < std::size(lengths) ? lengths[i] : 1;
        std::string line;
        for (std::size_t n = 0; n < length; ++n) line += static_cast<char>('a' + (n / 16 + i) % 26);
        bytes += line + "\r\n";
        if (length <= 255) {
            entered.push_back(line);
            continue;
        }
        const std::size_t last_batch = (length - 240) % 16;
        entered.push_back(line.substr(0, 240) + line.substr(length - last_batch));
        refused_batches += static_cast<int>((length - 240) / 16);
    }
    StandardInputRun run(bytes);
    EXPECT_EQ(run.run(), 0);

    EXPECT_EQ(read_file(run.folder / "BOARD.APP"), letter_with(entered));
    EXPECT_EQ(run.terminal.bells, refused_batches) << "one bell for each refused batch";
}

// Byte 3 in a field is the break: "*Break*" behind the text, no exit pause
// (standard input is not the keyboard), no letter.
TEST(StandardInputBytes, ByteThreeInAFieldBreaksWithoutALetter) {
    StandardInputRun run("board.app\r\nDana\r\nWex\x03ler\r\n");
    EXPECT_EQ(run.run(), 1);
    EXPECT_EQ(run.glyphs(5, 21, 30), "Wex*Break*");
    EXPECT_TRUE(run.folder.entries().empty());
    EXPECT_EQ(run.terminal.unscripted_waits, 0);
    EXPECT_EQ(run.system.pauses, 0);
}

}  // namespace
