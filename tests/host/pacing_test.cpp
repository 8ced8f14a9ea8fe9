#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/output/pacing.h"

namespace host {
namespace {

// The states a console passes through, handed to a pacer one by one.
class PacingTest : public ::testing::Test {
protected:
    // What the pacer drew, as the test keeps it.
    struct Draw {
        console::Frame frame;
        bool hold;
    };

    Pacer pacer;
    console::Frame frame;
    console::CellSet changed;
    std::vector<console::CellBefore> overwritten;
    bool keys_waiting = false;

    void write(int row, int column, std::string_view text) {
        for (const char c : text) {
            console::ScreenCell& cell = frame.at(row, column);
            const auto index = static_cast<std::size_t>(console::Frame::index(row, column));
            if (cell.glyph != static_cast<std::uint8_t>(c) && !changed.test(index)) {
                changed.set(index);
                overwritten.push_back({static_cast<std::uint16_t>(index), cell});
            }
            cell.glyph = static_cast<std::uint8_t>(c);
            ++column;
        }
    }
    // Fills `rows` whole rows from row 1 with `glyph`, in one step.
    void fill(int rows, char glyph) {
        for (int row = 1; row <= rows; ++row) write(row, 1, std::string(console::screen_columns, glyph));
    }
    std::optional<Draw> pass() {
        std::optional<Draw> draw;
        pacer.pass(frame, changed, overwritten, keys_waiting,
                   [&](const console::Frame& state, bool hold) { draw = Draw{state, hold}; });
        changed.reset();
        overwritten.clear();
        return draw;
    }
    // The text at `row`, `column` of the frame a draw shows.
    static std::string shown(const std::optional<Draw>& draw, int row, int column, std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            text += static_cast<char>(draw->frame.at(row, column + static_cast<int>(i)).glyph);
        }
        return text;
    }
};

// With nothing typed, each spinner frame is drawn and held as the next
// replaces it, with the colour the console had then; writing into fresh
// cells draws nothing.
TEST_F(PacingTest, EachStateOfACellIsDrawnAndHeldBeforeItIsReplaced) {
    pacer.stand(frame);
    const std::string glyphs = "|/-\\|";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        frame.colour = static_cast<console::TextAttribute>(0x10 + i);
        write(4, 1, std::string(1, glyphs[i]));
        const std::optional<Draw> draw = pass();
        write(4, 2, " QUORVANE ");
        EXPECT_FALSE(pass()) << "the text in the same cells again changes nothing";
        if (i == 0) {
            EXPECT_FALSE(draw) << "the first frame replaces nothing";
            continue;
        }
        ASSERT_TRUE(draw) << i;
        EXPECT_EQ(shown(draw, 4, 1, 11), std::string(1, glyphs[i - 1]) + " QUORVANE ") << i;
        EXPECT_EQ(draw->frame.colour, 0x10 + i - 1) << i;
        EXPECT_TRUE(draw->hold);
    }
}

// Keys waiting for the read the program is in: the states they lead
// through are not drawn.
TEST_F(PacingTest, NothingIsDrawnWhileKeysWait) {
    pacer.stand(frame);
    keys_waiting = true;
    for (const char c : std::string("abcdef")) {
        write(2, 2, std::string(1, c));
        EXPECT_FALSE(pass()) << c;
    }
}

// Each case: keys taken since the console last stood (or standard input
// ready, typed ahead or not), and whether the next replaced state is held.
struct InputCase {
    const char* name;
    int keys_taken;
    std::optional<bool> input_typed_ahead;
    bool held;
};

class PacingAfterInput : public PacingTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(PacingAfterInput, InputThatWasWaitingIsNeverHeldUp) {
    const InputCase& c = GetParam();
    pacer.stand(frame);
    for (int i = 0; i < c.keys_taken; ++i) pacer.key_taken();
    if (c.input_typed_ahead) pacer.standard_input_ready(*c.input_typed_ahead);
    write(9, 27, "Opening File       ");
    EXPECT_FALSE(pass());
    write(9, 27, "Writing Application");
    const std::optional<Draw> draw = pass();
    ASSERT_TRUE(draw) << "the state replaced is drawn either way";
    EXPECT_EQ(shown(draw, 9, 27, 7), "Opening");
    EXPECT_EQ(draw->hold, c.held);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PacingAfterInput,
    ::testing::Values(InputCase{"NothingTyped", 0, std::nullopt, true}, InputCase{"OneKeyTyped", 1, std::nullopt, true},
                      InputCase{"KeysTypedAhead", 2, std::nullopt, false},
                      InputCase{"InputByteByByte", 0, false, true}, InputCase{"InputTypedAhead", 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys typed ahead count only until the console stands again.
TEST_F(PacingTest, StandingEndsARunOfTypedAheadKeys) {
    pacer.key_taken();
    pacer.key_taken();
    pacer.stand(frame);
    pacer.key_taken();
    write(1, 1, "a");
    pass();
    write(1, 1, "b");
    const std::optional<Draw> draw = pass();
    ASSERT_TRUE(draw);
    EXPECT_TRUE(draw->hold);
}

// A screen built up from many small writes is not drawn half built.
TEST_F(PacingTest, AScreenBeingDrawnIsNotDrawnHalfBuilt) {
    pacer.stand(frame);
    for (int row = 1; row <= 6; ++row) {
        write(row, 1, std::string(console::screen_columns, '#'));
        EXPECT_FALSE(pass()) << row;
    }
    write(1, 1, "frame over the background");
    EXPECT_FALSE(pass());
}

// A clear or a scroll changes the screen in one step; a small state written
// after it is a state again and is drawn before the next bulk step replaces
// it, as the last status text is before the screen is cleared.
TEST_F(PacingTest, ASmallStateAfterABulkStepIsDrawnBeforeTheNextReplacesIt) {
    pacer.stand(frame);
    fill(24, 'L');
    EXPECT_FALSE(pass()) << "the step itself is a screen of its own";
    write(9, 27, "Finished Application");
    EXPECT_FALSE(pass());
    fill(25, ' ');
    const std::optional<Draw> draw = pass();
    ASSERT_TRUE(draw);
    EXPECT_EQ(shown(draw, 9, 27, 20), "Finished Application");
    EXPECT_EQ(shown(draw, 1, 1, 3), "LLL");
}

// The state drawn before the next is the one the console was in, also in
// the cells a bulk step changed and no state since: a status text written
// after a clear, then replaced as a cell the clear blanked is written.
TEST_F(PacingTest, TheStateDrawnBeforeTheNextHasTheCellsABulkStepLeft) {
    fill(25, 'L');
    pacer.stand(frame);
    fill(25, ' ');
    EXPECT_FALSE(pass());
    write(9, 27, "X");
    EXPECT_FALSE(pass());
    write(9, 27, "Y");
    write(1, 1, "Z");
    const std::optional<Draw> draw = pass();
    ASSERT_TRUE(draw);
    EXPECT_EQ(shown(draw, 9, 27, 1), "X");
    EXPECT_EQ(shown(draw, 1, 1, 1), " ") << "the clear's blank, not the screen before it";
    EXPECT_EQ(shown(draw, 25, 80, 1), " ");
}

// What a repaint, an overlay or the release draw: the state being drawn and
// held, else the last one presented, with the cursor it was presented with.
TEST_F(PacingTest, TheLatestStateIsTheOneHeldElseTheLastPresented) {
    frame.cursor = {4, 2};
    pacer.stand(frame);
    write(4, 1, "a");
    pass();
    write(4, 1, "b");
    frame.cursor = {4, 3};
    std::optional<console::Frame> latest_while_held;
    pacer.pass(frame, changed, overwritten, false,
               [&](const console::Frame&, bool) { latest_while_held = pacer.latest(); });
    ASSERT_TRUE(latest_while_held);
    EXPECT_EQ(latest_while_held->at(4, 1).glyph, 'a');
    EXPECT_EQ(latest_while_held->cursor, (console::CursorPosition{4, 2}));
    frame.cursor = {7, 7};
    frame.cursor_visible = true;
    EXPECT_EQ(pacer.latest().at(4, 1).glyph, 'b');
    EXPECT_EQ(pacer.latest().cursor, (console::CursorPosition{4, 3})) << "the console moved on without presenting";
    EXPECT_FALSE(pacer.latest().cursor_visible);
}

}  // namespace
}  // namespace host
