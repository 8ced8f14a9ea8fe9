#include "console/line_input.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/run_error.h"
#include "support/rig.h"

using console::CursorPosition;
using testing_support::on;
using testing_support::Rig;

namespace {

// A pipe standing in for redirected standard input or output.
class Pipe {
public:
    Pipe() {
        if (::pipe(fds_) != 0) throw std::runtime_error("pipe");
    }
    ~Pipe() {
        for (const int fd : fds_) {
            if (fd >= 0) ::close(fd);
        }
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int read_end() const { return fds_[0]; }
    int write_end() const { return fds_[1]; }

    // The whole input: written, then its end.
    void feed(std::string_view bytes) {
        if (::write(fds_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("pipe write");
        }
        ::close(fds_[1]);
        fds_[1] = -1;
    }
    // What has been written so far.
    std::string drain() {
        ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = ::read(fds_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    int fds_[2] = {-1, -1};
};

// A byte string that may hold NUL.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

TEST(ParseTextItem, OneItemPerLine) {
    struct Case {
        std::string line;
        std::string item;
        bool well_formed;
    };
    const Case cases[] = {
        {"", "", true},
        {"     ", "", true},
        {"abc", "abc", true},
        {"   two words   ", "two words", true},
        {"MixedCase", "MixedCase", true},
        {"\t x", "\t x", true},  // only code 32 is a blank
        {"\"\"", "", true},
        {"\"", "", true},
        {"  \"", "", true},
        {"\"  a, b  \"", "  a, b  ", true},
        {"  \"no closing quote, kept", "no closing quote, kept", true},
        {"\"abc\"   ", "abc", true},
        {"a\"b\"", "a\"b\"", true},
        {"x  \"", "x  \"", true},
        {"\"abc\"x", "", false},
        {"\"abc\" ,", "", false},
        {"\"a\"\"b\"", "", false},
        {"a,b", "", false},
        {",", "", false},
        {"abc,", "", false},
        {"  , ", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const console::ParsedItem parsed = console::parse_text_item(c.line);
        EXPECT_EQ(parsed.well_formed, c.well_formed);
        if (c.well_formed) {
            EXPECT_EQ(parsed.item, c.item);
        }
    }
}

TEST(ReadItem, AMalformedLineIsAskedAgainBelow) {
    Rig rig;
    rig.console.set_color(9, 0);
    rig.console.locate(3, 1);
    rig.console.write_text(std::string(80, '\xb0'));
    rig.console.set_color(11, 1);
    rig.console.locate(2, 1);
    rig.type("a,b<Enter>  ok  <Enter>");
    EXPECT_EQ(rig.input.read_item("", false, true), "ok");
    EXPECT_EQ(rig.glyphs(2, 1, 4), "a,b ");
    EXPECT_EQ(rig.glyphs(3, 1, 80), std::string(80, '\xb0'));
    EXPECT_TRUE(rig.all_in(on(9, 0), 3, 1, 80));
    EXPECT_EQ(rig.glyphs(4, 1, 16), "Redo from start ");
    EXPECT_TRUE(rig.all_in(on(11, 1), 4, 1, 15));
    EXPECT_EQ(rig.glyphs(5, 1, 7), "  ok   ");
    EXPECT_EQ(rig.console.get_cursor(), (CursorPosition{6, 1}));
    EXPECT_EQ(rig.console.attribute(), on(11, 1));
}

TEST(ReadItem, ThePromptAndQuestionMarkComeAgainWithEachAttempt) {
    Rig rig;
    rig.console.locate(2, 1);
    rig.type("\"a\" b<Enter>x,<Enter>\"c,d\"<Enter>");
    EXPECT_EQ(rig.input.read_item("File", true, true), "c,d");
    EXPECT_EQ(rig.glyphs(2, 1, 12), "File? \"a\" b ");
    EXPECT_EQ(rig.glyphs(4, 1, 15), "Redo from start");
    EXPECT_EQ(rig.glyphs(5, 1, 9), "File? x, ");
    EXPECT_EQ(rig.glyphs(7, 1, 15), "Redo from start");
    EXPECT_EQ(rig.glyphs(8, 1, 12), "File? \"c,d\" ");
    EXPECT_EQ(rig.console.get_cursor(), (CursorPosition{9, 1}));
}

TEST(ReadLine, ThePromptIsWrittenWithoutPlacement) {
    Rig rig;
    rig.console.locate(2, 75);
    rig.type("ab<Enter>");
    // No question mark, and the prompt simply continues on the next row.
    EXPECT_EQ(rig.input.read_line("Answer:", true), "ab");
    EXPECT_EQ(rig.glyphs(2, 75, 80), "Answer");
    EXPECT_EQ(rig.glyphs(3, 1, 4), ":ab ");
}

TEST(ReadLine, MaskedEchoShowsAStarForEveryCharacter) {
    struct Case {
        const char* keys;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"secret<Enter>", "secret", "****** "},
        {"abcdef<BS><BS><Enter>", "abcd", "****   "},
        {"ab<Tab>c<Enter>", "ab      c", "********* "},
        {"ab<Right>c<Enter>", "ab c", "**** "},
        {"abcd<Home><Del>x<Left><Ins>y<Enter>", "yxcd", "**** "},
        {"abcdef<Esc>q<Enter>", "q", "*     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Rig rig;
        rig.console.set_cursor({5, 21});
        rig.type(c.keys);
        EXPECT_EQ(rig.input.read_line("", true, true), c.text);
        EXPECT_EQ(rig.glyphs(5, 21, 20 + static_cast<int>(c.shown.size())), c.shown);
    }
}

TEST(ReadLine, MaskedEchoAtTheRightEdge) {
    Rig rig;
    rig.console.set_cursor({5, 71});
    rig.type("abcdefghijk<Left><Left><Enter>");
    EXPECT_EQ(rig.input.read_line("", false, true), "abcdefghijk");
    EXPECT_EQ(rig.glyphs(5, 71, 80), std::string(10, '*'));
    EXPECT_EQ(rig.glyphs(6, 1, 2), "* ");
    EXPECT_EQ(rig.console.get_cursor(), (CursorPosition{5, 80}));
}

// Redirected standard input: each byte a key, echoed on the screen.
struct InputCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
    int bells = 0;
};

TEST(RedirectedInput, BytesAreKeysAndLinesEndWithCrLfOrEither) {
    const InputCase cases[] = {
        {"CR, LF alone and CR LF each end one line", "ab\rcd\nef\r\ngh\r", {"ab", "cd", "ef", "gh"}},
        {"empty lines", "\r\n\r\n\n\r\r", {"", "", "", "", ""}},
        {"byte 0 enters 254, 253 is entered, 254 rings", bytes("a\0b\xfd" "c\xfe" "d\r"), {"a\xfe" "b\xfd" "cd"}, 1},
        {"editing bytes act as their keys", "abc\bd\x1bxy\tz\r", {"xy      z"}},
        {"Ctrl bytes that ring", "\x07\x0c\x1e\x1fq\r", {"q"}, 4},
        {"a last line without its line end meets the end", "one\r\ntwo", {"one"}},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe input;
        input.feed(c.input);
        Rig rig({.input = true, .input_fd = input.read_end()});
        rig.console.set_cursor({5, 21});
        for (const std::string& line : c.lines) EXPECT_EQ(rig.input.read_line("", true), line);
        try {
            rig.input.read_line("", true);
            ADD_FAILURE() << "read past the end";
        } catch (const runtime::RunError& e) {
            EXPECT_EQ(e.code, runtime::err::input_past_end);
        }
        EXPECT_EQ(rig.terminal.bells, c.bells);
        EXPECT_TRUE(rig.terminal.waits.empty()) << "the keyboard was read";
    }
}

TEST(RedirectedInput, TheEchoGoesToTheScreen) {
    Pipe input;
    input.feed("ab\rcd\nef\r\ngh\r");
    Rig rig({.input = true, .input_fd = input.read_end()});
    rig.console.set_cursor({5, 21});
    for (int i = 0; i < 4; ++i) rig.input.read_line("", true);
    EXPECT_EQ(rig.glyphs(5, 21, 23), "ab ");
    EXPECT_EQ(rig.glyphs(6, 1, 3), "cd ");
    EXPECT_EQ(rig.glyphs(7, 1, 3), "ef ");
    EXPECT_EQ(rig.glyphs(8, 1, 3), "gh ");
    EXPECT_EQ(rig.console.get_cursor(), (CursorPosition{9, 1}));
}

TEST(RedirectedInput, ItsEndLeavesTheCursorBehindTheTextAndRaises62) {
    struct Case {
        const char* name;
        std::string input;
        std::string shown;
    };
    const Case cases[] = {
        {"nothing at all", "", ""},
        {"characters not yet entered", "abc", "abc"},
        {"cursor moved back", "abc\x1d\x1d", "abc"},
        {"word left", "hello\x02", "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe input;
        input.feed(c.input);
        Rig rig({.input = true, .input_fd = input.read_end()});
        rig.console.set_cursor({5, 21});
        try {
            rig.input.read_line("", true);
            ADD_FAILURE() << "no failure";
        } catch (const runtime::RunError& e) {
            EXPECT_EQ(e.code, runtime::err::input_past_end);
        }
        EXPECT_EQ(rig.glyphs(5, 21, 20 + static_cast<int>(c.shown.size())), c.shown);
        EXPECT_EQ(rig.console.get_cursor(), (CursorPosition{5, 21 + static_cast<int>(c.shown.size())}));
        EXPECT_FALSE(rig.console.cursor_visible());
    }
}

TEST(RedirectedInput, ByteThreeBreaksWithoutTheExitPause) {
    Pipe input;
    input.feed("ab\x03" "cd\r");
    Rig rig({.input = true, .input_fd = input.read_end()});
    rig.console.set_cursor({5, 21});
    EXPECT_THROW(rig.input.read_line("", true), runtime::ProgramExit);
    EXPECT_EQ(rig.glyphs(5, 21, 29), "ab*Break*");
    EXPECT_EQ(rig.rt.current_error(), runtime::break_code);
    EXPECT_EQ(rig.terminal.unscripted_waits, 0);
}

TEST(RedirectedInput, AnItemIsAskedAgainFromTheNextLine) {
    Pipe input;
    input.feed("a,b\r\nfile.txt\r\n");
    Rig rig({.input = true, .input_fd = input.read_end()});
    rig.console.locate(2, 1);
    EXPECT_EQ(rig.input.read_item("", false, true), "file.txt");
    EXPECT_EQ(rig.glyphs(4, 1, 15), "Redo from start");
    EXPECT_EQ(rig.glyphs(5, 1, 8), "file.txt");
}

TEST(RedirectedOutput, TheFinishedLineAndItsLineEndGoToStandardOutput) {
    struct Case {
        const char* name;
        bool both_redirected;
        bool line_end;
        bool masked;
        std::string output;
        CursorPosition cursor;
    };
    const Case cases[] = {
        {"with a line end", false, true, false, "hel lo\r\n", {6, 1}},
        {"without a line end", false, false, false, "hel lo", {5, 25}},
        {"masked", false, true, true, "******\r\n", {6, 1}},
        {"standard input redirected too", true, true, false, "", {6, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe output;
        Pipe input;
        input.feed("hel lo\r");
        runtime::Redirection redirection{.output = true, .output_fd = output.write_end()};
        if (c.both_redirected) {
            redirection.input = true;
            redirection.input_fd = input.read_end();
        }
        Rig rig(redirection);
        rig.console.set_cursor({5, 21});
        rig.type("hello<Left><Left><Ins> <Enter>");
        EXPECT_EQ(rig.input.read_line("", c.line_end, c.masked), "hel lo");
        EXPECT_EQ(output.drain(), c.output);
        EXPECT_EQ(rig.glyphs(5, 21, 26), c.masked ? "******" : "hel lo");
        EXPECT_EQ(rig.console.get_cursor(), c.cursor);
    }
}

TEST(RedirectedOutput, EachAttemptOfAnItemGoesToStandardOutput) {
    Pipe output;
    Rig rig({.output = true, .output_fd = output.write_end()});
    rig.console.locate(2, 1);
    rig.type("a,b<Enter>ok<Enter>");
    EXPECT_EQ(rig.input.read_item("", false, true), "ok");
    EXPECT_EQ(output.drain(), "a,b\r\nok\r\n");
    EXPECT_EQ(rig.glyphs(4, 1, 15), "Redo from start");
    EXPECT_EQ(rig.glyphs(5, 1, 2), "ok");
}

}  // namespace
