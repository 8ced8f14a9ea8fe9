#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

const std::string letter = read_file(fixture("letter.txt"));

// The screen the writer leaves: blank, grey on black, but for the line that
// says where the letter went, written on row 23 once the terminal is given back.
::testing::AssertionResult blank_grey_on_black(const VtScreen& v, std::string_view told) {
    if (v.span(23, 1, told.size()) != told) return ::testing::AssertionFailure() << "row 23 does not tell " << told;
    for (int row = 1; row <= 25; ++row) {
        for (int column = row == 23 ? static_cast<int>(told.size()) + 1 : 1; column <= 80; ++column) {
            const Cell cell = v.cell(row, column);
            if (cell.ch != U' ' || !(cell.bg == pc(0) || (cell.bg.is_default && !cell.bg.indexed))) {
                return ::testing::AssertionFailure() << row << "," << column << " holds U+" << std::hex
                                                     << static_cast<unsigned>(cell.ch) << " on "
                                                     << describe(cell.bg);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// What the status box's text showed on the terminal at any moment: replaying
// the output byte by byte passes through every state it showed.
std::set<std::string> status_texts_shown(const Session& s) {
    VtScreen replay(25, 80);
    std::set<std::string> shown;
    for (const char byte : s.output()) {
        replay.write(std::string_view(&byte, 1));
        shown.insert(replay.span(9, 27, 46));
    }
    return shown;
}

void expect_written_and_ended(Session& s, const TemporaryFolder& dir, std::set<std::string> files) {
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe();
    const VtScreen& v = s.screen();
    EXPECT_EQ(dir.entries(), files) << v.text();
    EXPECT_EQ(read_file(dir / "BOARD.APP"), letter);
    EXPECT_TRUE(blank_grey_on_black(v, "apply: letter written to BOARD.APP")) << v.text();
    EXPECT_EQ(v.cursor_row(), 24);
    EXPECT_EQ(v.cursor_column(), 1);
    EXPECT_TRUE(v.cursor_visible());
    EXPECT_EQ(v.scrolled_lines(), 0);
    EXPECT_TRUE(terminal_as_found(s));
    // Each status text was on the terminal before the screen was cleared.
    const std::set<std::string> shown = status_texts_shown(s);
    for (const char* status : {"Opening File        ", "Writing Application ", "Closing File        ",
                               "FINISHED!           ", "Thanks for applying ", "Finished Application"}) {
        EXPECT_TRUE(shown.contains(status)) << status;
    }
}

// How the answer of field `index` showed on the terminal at any moment:
// whole in the echo's colours, whole in its white copy.
struct AnswerStates {
    bool echo = false;
    bool white = false;
};
AnswerStates answer_states_shown(const Session& s, std::size_t index) {
    VtScreen replay(25, 80);
    const std::string answer(answers[index]);
    const int row = first_field_row + static_cast<int>(index);
    const int last = answer_column + static_cast<int>(answer.size()) - 1;
    AnswerStates shown;
    for (const char byte : s.output()) {
        replay.write(std::string_view(&byte, 1));
        if (replay.span(row, answer_column, last) != answer) continue;
        const bool white = replay.cell(row, answer_column).fg == pc(15);
        shown.white = shown.white || white;
        shown.echo = shown.echo || !white;
    }
    return shown;
}

// While keys typed ahead wait for the reads to come, the states they pass
// through are not drawn: the first answer reaches the terminal only in its
// finished white, never while it is typed.
TEST(Application, TypedAheadAnswersAreDrawnOnlyAsTheyEnd) {
    TemporaryFolder dir;
    Session s;
    ASSERT_TRUE(reach_prompt(s));
    s.send("board.app\r" + typed_answers());
    ASSERT_TRUE(s.wait_exit());
    const AnswerStates shown = answer_states_shown(s, 0);
    EXPECT_TRUE(shown.white);
    EXPECT_FALSE(shown.echo);
}

// Every answer typed ahead, or all but the last Enter, which is typed once
// the last field waits for it: then nothing is waiting while the letter is
// written and the writer's states are held for the eye.
struct Typing {
    const char* name;
    bool last_enter_alone;
    // One more Enter at once after the last, which no read takes: the writer,
    // which reads nothing, still shows each of its states.
    bool double_enter = false;
};

// Past the prompt with `name`, then the answers.
void answer(Session& s, std::string_view name, const Typing& typing) {
    ASSERT_TRUE(reach_prompt(s));
    const std::string keys = std::string(name) + "\r" + typed_answers() + (typing.double_enter ? "\r" : "");
    if (!typing.last_enter_alone) {
        s.send(keys);
        return;
    }
    const std::string last_keys = typing.double_enter ? "\r\r" : "\r";
    s.send(keys.substr(0, keys.size() - last_keys.size()));
    const int last_row = first_field_row + static_cast<int>(answers.size()) - 1;
    ASSERT_TRUE(cursor_at(s, last_row, answer_column + static_cast<int>(answers.back().size())))
        << s.screen().text();
    s.send(last_keys);
}

class WriterStates : public ::testing::TestWithParam<Typing> {};

TEST_P(WriterStates, WritesTheLetterOverAnOldFileAndLeavesABlankScreen) {
    ASSERT_FALSE(letter.empty()) << "no fixture " << fixture("letter.txt");
    TemporaryFolder dir;
    // A longer file of the name: its content must not survive.
    write_file(dir / "BOARD.APP", std::string(2000, 'x'));
    Session s;
    answer(s, "board.app", GetParam());
    expect_written_and_ended(s, dir, {"BOARD.APP"});
    const AnswerStates last = answer_states_shown(s, answers.size() - 1);
    EXPECT_TRUE(last.echo) << "the last answer's echo";
    EXPECT_TRUE(last.white) << "the last answer's white copy";
}

// The letter written to the screen scrolls the text window just before the
// status box says it is finished; that state is drawn too.
TEST_P(WriterStates, FinishedApplicationIsDrawnAfterTheLetterOnTheScreen) {
    TemporaryFolder dir;
    Session s;
    answer(s, "SCRN:", GetParam());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe();
    EXPECT_TRUE(dir.entries().empty());
    EXPECT_TRUE(status_texts_shown(s).contains("Finished Application"));
    EXPECT_TRUE(blank_grey_on_black(s.screen(), "apply: letter written to SCRN:")) << s.screen().text();
}

INSTANTIATE_TEST_SUITE_P(Typings, WriterStates,
                         ::testing::Values(Typing{"TypedAhead", false}, Typing{"LastEnterAlone", true},
                                           Typing{"TypedAheadAndEnterTwice", false, true},
                                           Typing{"LastEnterTypedTwice", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Application, AnswersFromRedirectedStandardInput) {
    TemporaryFolder dir;
    std::string input = "board.app\n";
    for (const std::string_view answer : answers) input += std::string(answer) + "\n";
    write_file(dir / "answers.txt", input);
    Options options;
    options.stdin_path = (dir / "answers.txt").string();
    Session s(options);
    // The title screen still takes its key from the terminal.
    ASSERT_TRUE(s.wait_for_text("Quorvane Application"));
    s.key("x");
    expect_written_and_ended(s, dir, {"BOARD.APP", "answers.txt"});
}

// Standard input from a pipe that stalls: the bytes are shown as they
// arrive, not held until more of them come.
TEST(Application, BytesFromAStalledPipeAreShownAsTheyArrive) {
    TemporaryFolder dir;
    const std::string fifo = (dir / "answers").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open for writing, so that a pause is no end of input.
    const int writer = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    const auto feed = [&](std::string_view bytes) {
        ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    };
    Options options;
    options.stdin_path = fifo;
    Session s(options);
    ASSERT_TRUE(reach_prompt(s));
    feed("b");
    EXPECT_TRUE(s.wait_until([&] { return s.screen().span(2, 2, 2) == "b"; }, 2s)) << s.screen().text();
    feed("oard");
    EXPECT_TRUE(s.wait_until([&] { return s.screen().span(2, 2, 6) == "board"; }, 2s)) << s.screen().text();
    std::string rest = ".app\n";
    for (const std::string_view answer : answers) rest += std::string(answer) + "\n";
    feed(rest);
    expect_written_and_ended(s, dir, {"BOARD.APP", "answers"});
    ::close(writer);
}

// What only opening can tell: the name is checked at the prompt for the rest.
struct OpenFailure {
    const char* case_name;
    const char* name;
    // A folder made where the name points, once the prompt has let the name through.
    const char* folder;
    int error;
    // What standard error, the terminal, is told.
    const char* line;
};

class FailedOpen : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(FailedOpen, ReportsTheNumberUnderTheStatusBox) {
    TemporaryFolder dir;
    Session s;
    ASSERT_TRUE(reach_prompt(s));
    s.send(std::string(GetParam().name) + "\r");
    ASSERT_TRUE(s.wait_for_text(last_advert_text)) << s.screen().text();
    std::filesystem::create_directory(dir / GetParam().folder);
    s.send(typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(2)) << end->describe();
    EXPECT_EQ(dir.entries(), (std::set<std::string>{GetParam().folder}));
    EXPECT_TRUE(std::filesystem::is_empty(dir / GetParam().folder));

    const VtScreen& v = s.screen();
    EXPECT_EQ(v.span(8, 25, 53), "╔" + times("═", 27) + "╗");
    EXPECT_EQ(v.span(9, 25, 53), "║ Thanks for applying       ║");
    EXPECT_EQ(v.cell(9, 27).fg, pc(15));
    EXPECT_EQ(v.cell(9, 27).bg, pc(2));
    // The report: from column 1 of the row below the status text, over the box's bottom.
    EXPECT_EQ(v.span(10, 1, 51), "An error has occured, Abnormal program termination.");
    EXPECT_EQ(v.cell(10, 52).ch, U'═');
    EXPECT_EQ(v.cell(10, 53).ch, U'╝');
    EXPECT_EQ(v.cell(10, 53).bg, pc(2));
    EXPECT_EQ(v.span(11, 1, 42), "Please give this number to the author: " + std::to_string(GetParam().error) + " ");
    for (int column : {1, 51}) {
        EXPECT_EQ(v.cell(10, column).fg, pc(14)) << column;
        EXPECT_EQ(v.cell(10, column).bg, pc(0)) << column;
    }
    EXPECT_EQ(v.cell(11, 38).fg, pc(14));
    for (int column : {39, 40, 41, 42}) {
        if (v.cell(11, column).ch != U' ') {
            EXPECT_EQ(v.cell(11, column).fg, pc(12)) << column;
        }
        EXPECT_EQ(v.cell(11, column).bg, pc(0)) << column;
    }
    // The terminal is handed over below the form, whose footer is on row 22,
    // and the failure is said there in words.
    EXPECT_EQ(v.row_text(23), GetParam().line);
    EXPECT_EQ(v.cursor_row(), 24);
    EXPECT_EQ(v.cursor_column(), 1);
    EXPECT_TRUE(terminal_as_found(s));
}

INSTANTIATE_TEST_SUITE_P(OnlyOpeningTells, FailedOpen,
                         ::testing::Values(OpenFailure{"DirectoryOfTheName", "board.app", "BOARD.APP", 75,
                                                       "apply: cannot write board.app: BOARD.APP is a folder (Is a "
                                                       "directory, error 75)"},
                                           OpenFailure{"DirectoryInAnotherCase", "BOARD.APP", "board.app", 75,
                                                       "apply: cannot write BOARD.APP: board.app is a folder (Is a "
                                                       "directory, error 75)"}),
                         [](const auto& info) { return std::string(info.param.case_name); });

}  // namespace
}  // namespace e2e
