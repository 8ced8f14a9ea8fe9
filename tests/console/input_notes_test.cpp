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

// In a UTF-8 locale a line of UTF-8 spells characters, entered as typed ones
// are; any other line is code page 437 bytes, as is every line without it.
TEST(Utf8Input, ALineOfUtf8IsTheCharactersItSpells) {
    const auto left_out = [](int line, const char* code) {
        return "apply: standard input line " + std::to_string(line) + ": character " + code +
               " cannot be typed in code page 437: left out\n";
    };
    const auto ended = [](int line, const char* how) {
        return "apply: standard input line " + std::to_string(line) + ": no answer to the line asked for: the input ends " +
               how + "\n";
    };
    const struct {
        const char* name;
        std::string input;
        bool utf8;
        std::vector<std::string> lines;
        std::string notes;
    } cases[] = {
        {"a letter", "Ren\xc3\xa9" "e\r\n", true, {"Ren\x82" "e"}, ended(2, "after line 1")},
        {"code page 437 bytes", "Ren\x82" "e\n", true, {"Ren\x82" "e"}, ended(2, "after line 1")},
        {"not in a UTF-8 locale", "Ren\xc3\xa9" "e\n", false, {"Ren\xc3\xa9" "e"}, ended(2, "after line 1")},
        {"a line of each", "\xc3\xa9\r\n\x82\xc3\xa9\n\xc3\xa9\r", true, {"\x82", "\x82\xc3\xa9", "\x82"},
         ended(4, "after line 3")},
        {"editing bytes before and after", "ab\x08\xc3\xa9\x1b\xc3\xbc!\r", true, {"\x81!"}, ended(2, "after line 1")},
        {"254 and 255 are characters, not keys", "\xe2\x96\xa0\xc2\xa0\n", true, {"\xfe\xff"},
         ended(2, "after line 1")},
        {"box drawing that happens to be UTF-8", "\xcd\xbb\nx\n", true, {"", "x"},
         left_out(1, "U+037B") + ended(3, "after line 2")},
        {"the same without a UTF-8 locale", "\xcd\xbb\n", false, {"\xcd\xbb"}, ended(2, "after line 1")},
        {"characters that cannot be typed", "a\r\xe2\x82\xac\xe2\x98\xba\xc2\xb2\xc2\x9b\nb\n", true, {"a", "", "b"},
         left_out(2, "U+20AC") + left_out(2, "U+263A") + left_out(2, "U+00B2") + left_out(2, "U+009B") +
             ended(4, "after line 3")},
        {"nothing but one left out, at the end", "\xe2\x82\xac", true, {},
         left_out(1, "U+20AC") + ended(1, "in this line, which lacks its line end")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MemoryFile input(c.input);
        runtime::Redirection redirection = from(input);
        redirection.input_utf8 = c.utf8;
        Rig rig(redirection);
        for (const std::string& line : c.lines) EXPECT_EQ(rig.input.read_line("", true), line);
        EXPECT_THROW(rig.input.read_line("", true), runtime::RunError);
        EXPECT_EQ(notes_at_the_end(rig), c.notes);
    }
}

// A secret answer's characters stay out of standard error, those left out too.
TEST(Utf8Input, ASecretsCharacterLeftOutIsNotNamed) {
    const MemoryFile input("pa\xe2\x82\xacss\n");
    Rig rig({.input = true, .input_fd = input.fd(), .input_utf8 = true});
    rig.input.ask("question 9 (Logon PW)", true);
    EXPECT_EQ(rig.input.read_line("", true, true), "pass");
    rig.input.ask("question 10", false);
    EXPECT_THROW(rig.input.read_line("", true), runtime::RunError);
    EXPECT_EQ(notes_at_the_end(rig),
              "apply: standard input line 1: a character cannot be typed in code page 437: left out\n"
              "apply: standard input line 2: no answer to question 10: the input ends after line 1\n");
}

// Up to 4096 bytes of a line are read ahead to tell; a longer line is bytes.
TEST(Utf8Input, ALineTooLongToTellIsBytes) {
    for (const std::size_t letters : {console::StandardInputKeys::max_spelled / 2, console::StandardInputKeys::max_spelled / 2 + 1}) {
        SCOPED_TRACE(letters);
        std::string line;
        for (std::size_t i = 0; i < letters; ++i) line += "\xc3\xa9";
        const MemoryFile input(line + "\n");
        Rig rig({.input = true, .input_fd = input.fd(), .input_utf8 = true});
        const std::string text = rig.input.read_line("", true);
        const bool spelled = letters * 2 <= console::StandardInputKeys::max_spelled;
        EXPECT_EQ(text.substr(0, 2), spelled ? "\x82\x82" : "\xc3\xa9");
    }
}

TEST(InputNotes, TheKeyboardIsNotNoted) {
    Rig rig;
    rig.type("a,b<Enter>c<Enter>");
    EXPECT_EQ(rig.input.read_item("", false, true), "c");
    rig.input.note_unread_lines();
    EXPECT_EQ(notes_at_the_end(rig), "");
}

}  // namespace
