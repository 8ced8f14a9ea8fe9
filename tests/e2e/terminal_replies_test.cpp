// What a terminal sends of its own while a field is typed: late replies to
// another program's questions and mouse reports that a crashed program left
// on. None of it reaches the answer.

#include <gtest/gtest.h>

#include <thread>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct Interjection {
    const char* what;
    std::string bytes;
};

void PrintTo(const Interjection& i, std::ostream* out) { *out << i.what; }

class BetweenTwoLetters : public ::testing::TestWithParam<Interjection> {};

// Sent between A and B, 150 ms apart: the field gets exactly "AB".
TEST_P(BetweenTwoLetters, NothingOfItIsTyped) {
    TemporaryFolder directory;
    Session s(Options{});
    ASSERT_TRUE(reach_form(s, "x.app")) << s.screen().text();
    s.send("A");
    std::this_thread::sleep_for(150ms);
    s.send(GetParam().bytes);
    std::this_thread::sleep_for(150ms);
    s.send("B");
    const auto field = [&] { return s.screen().span(first_field_row, answer_column, answer_column + 3); };
    EXPECT_TRUE(s.wait_until([&] { return field() == "AB  "; })) << field();
}

INSTANTIATE_TEST_SUITE_P(
    Replies, BetweenTwoLetters,
    ::testing::Values(Interjection{"osc_colour_reply", "\033]11;rgb:0000/0000/0000\033\\"},
                      Interjection{"decrqss_reply", "\033P1$r0m\033\\"},
                      Interjection{"apc", "\033_Gi=31;OK\033\\"},
                      Interjection{"osc_52", "\033]52;c;aGVsbG8=\a"},
                      Interjection{"x10_mouse_press_and_release", "\033[M !!\033[M#!!"},
                      Interjection{"decrpm_reply", "\033[?2026;2$y"},
                      Interjection{"unterminated_osc", "\033]0;title"},
                      Interjection{"osc_of_100_kilobytes", "\033]0;" + std::string(100 * 1024, 'x') + "\a"}),
    [](const auto& info) { return std::string(info.param.what); });

// A reply that arrives in two pieces, further apart than a key's escape
// delay, is still no key.
TEST(SplitReply, WaitsForItsEnd) {
    TemporaryFolder directory;
    Session s(Options{});
    ASSERT_TRUE(reach_form(s, "x.app")) << s.screen().text();
    s.send("A\033]11;rgb:00");
    std::this_thread::sleep_for(60ms);
    s.send("00/0000/0000\033\\B");
    const auto field = [&] { return s.screen().span(first_field_row, answer_column, answer_column + 3); };
    EXPECT_TRUE(s.wait_until([&] { return field() == "AB  "; })) << field();
}

}  // namespace
}  // namespace e2e
