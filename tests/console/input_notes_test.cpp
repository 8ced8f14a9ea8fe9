// What standard error is told of a redirected standard input's lines: one
// line a fact, by line number, once the console is given back.

#include <gtest/gtest.h>

#include <string>

#include "console/line_input.h"
#include "runtime/run_error.h"
#include "support/memory_file.h"
#include "support/rig.h"

using testing_support::MemoryFile;
using testing_support::Rig;

namespace {

runtime::Redirection from(const MemoryFile& input) { return {.input = true, .input_fd = input.fd()}; }

// The notes the run writes at its end.
std::string notes_at_the_end(Rig& rig) {
    EXPECT_THROW(rig.rt.close_run(), runtime::ProgramExit);
    EXPECT_TRUE(rig.terminal.released);
    return rig.system.standard_error;
}

TEST(InputNotes, EachRefusedLineIsNamedWithTheLineInItsPlace) {
    // Code page 437 as the names are spelled (UTF-8 here), control codes escaped.
    const MemoryFile input("\"a\" b\r\nx,\x82\x01\nname.app\n");
    Rig rig(from(input));
    rig.input.ask("the file name");
    EXPECT_EQ(rig.input.read_item("", false, true), "name.app");
    EXPECT_EQ(rig.system.standard_error, "") << "told before the end";
    EXPECT_EQ(notes_at_the_end(rig),
              "apply: standard input line 1: \"\"a\" b\" is not one item, refused with \"Redo from start\"; line 2 "
              "answers the file name in its place\n"
              "apply: standard input line 2: \"x,\u00e9\\x01\" is not one item, refused with \"Redo from start\"; "
              "line 3 answers the file name in its place\n");
}

TEST(InputNotes, TheEndNamesTheQuestionWithoutAnAnswer) {
    const struct {
        const char* input;
        std::string note;
    } cases[] = {
        {"", "line 1: no answer to question 1: the input ends before its first line"},
        {"a\rb\r\n", "line 3: no answer to question 2: the input ends after line 2"},
        {"a\r\nb", "line 2: no answer to question 2: the input ends in this line, which lacks its line end"},
        {"a\n\x1b", "line 2: no answer to question 2: the input ends in this line, which lacks its line end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const MemoryFile input(c.input);
        Rig rig(from(input));
        rig.input.ask("question 1");
        try {
            rig.input.read_line("", true);
            rig.input.ask("question 2");
            rig.input.read_line("", true);
            rig.input.read_line("", true);
            ADD_FAILURE() << "read past the end";
        } catch (const runtime::RunError& e) {
            EXPECT_EQ(e.code, runtime::err::input_past_end);
        }
        EXPECT_EQ(notes_at_the_end(rig), "apply: standard input " + c.note + "\n");
    }
}

TEST(InputNotes, LinesLeftOverAreCountedInARegularFileOnly) {
    const struct {
        const char* input;
        std::string notes;
    } cases[] = {
        {"a\r\n", ""},
        {"a\r\r\n", "apply: standard input line 2: 1 line left over after the last answer, not read\n"},
        {"a\nb", "apply: standard input line 2: 1 line left over after the last answer, not read\n"},
        {"a\nb\n\nc\r\nd",
         "apply: standard input line 2: 4 lines left over after the last answer (to line 5), not read\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const MemoryFile input(c.input);
        Rig rig(from(input));
        EXPECT_EQ(rig.input.read_line("", true), "a");
        rig.input.note_unread_lines();
        EXPECT_EQ(notes_at_the_end(rig), c.notes);
    }
}

TEST(InputNotes, APipeIsNotReadOnForLinesLeftOver) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "a\nb\n", 4), 4);
    Rig rig({.input = true, .input_fd = ends[0]});
    EXPECT_EQ(rig.input.read_line("", true), "a");
    // The writer still there: a read on would wait for it.
    rig.input.note_unread_lines();
    EXPECT_EQ(rig.input.read_line("", true), "b");
    EXPECT_EQ(notes_at_the_end(rig), "");
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(InputNotes, TheKeyboardIsNotNoted) {
    Rig rig;
    rig.type("a,b<Enter>c<Enter>");
    EXPECT_EQ(rig.input.read_item("", false, true), "c");
    rig.input.note_unread_lines();
    EXPECT_EQ(notes_at_the_end(rig), "");
}

}  // namespace
