#pragma once

// Helpers for the end-to-end tests of the prompt, the form and the letter:
// a fresh working directory, the way to each stage, PC colours as the
// terminal emulator reads them back, and the answers of a full run.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "support/files.h"

namespace e2e {

// The program writes its file into the current directory, which it inherits:
// each test runs in a fresh one.
using testing_support::TemporaryFolder;
using testing_support::read_file;
using testing_support::write_file;

// The wait status `pid` ends with, waited for at most `limit`; none, the
// process killed, when it runs longer.
inline std::optional<int> status_within(pid_t pid, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

inline std::filesystem::path fixture(std::string_view name) {
    return std::filesystem::path(APPLY_SOURCE_DIR) / "tests" / "e2e" / "fixtures" / name;
}

// A terminal type as a test's name: letters and digits, the rest '_'.
inline std::string type_as_test_name(std::string_view term) {
    std::string name(term);
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

inline std::string times(std::string_view text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// A PC text colour as libvterm reads back the SGR the host writes on the
// tests' terminal, xterm-256color: the entry of the 256-colour palette's cube
// or grey ramp nearest to the PC's colour.
inline Color pc(int colour) {
    static constexpr int nearest[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    return indexed(nearest[colour]);
}

constexpr std::string_view file_prompt = "What Should I call the application file";
constexpr std::string_view last_advert_text = "We want YOU for a HUB";
constexpr int answer_column = 21;
constexpr int first_field_row = 4;

// Past the title screen to the file-name prompt.
inline bool reach_prompt(Session& s) {
    if (!s.wait_for_text("Quorvane Application")) return false;
    s.key("x");
    return s.wait_for_text(file_prompt);
}

inline bool cursor_at(Session& s, int row, int column) {
    return s.wait_until([&] {
        const VtScreen& v = s.screen();
        return v.cursor_visible() && v.cursor_row() == row && v.cursor_column() == column;
    });
}

// Through the exit pause, during which typed keys are discarded, until the
// program waits for the key that ends the run.
inline bool past_exit_pause(Session& s) {
    return s.wait_until([&] { return s.waiting_for_input(); });
}

// Past the prompt with `name` to the first field of the form, waiting there.
inline bool reach_form(Session& s, std::string_view name) {
    if (!reach_prompt(s)) return false;
    s.send(std::string(name) + "\r");
    return s.wait_for_text(last_advert_text) && cursor_at(s, first_field_row, answer_column);
}

// Sixteen answers with what the letter must keep as typed: a quoted word, a
// comma, a trailing blank, one that runs over the form's frame.
constexpr std::array<std::string_view, 16> answers{
    "Dana",
    "Wexler",
    "The \"Lighthouse\" BBS",
    "24 hours, 7 days",
    "250",
    "40",
    "Wildcat! 3.0 ",
    "SYSOP",
    "swordfish",
    "555-0199",
    "555-0123",
    "1234 North Harbor Boulevard, Apt 5",
    "Cedar Run, OR",
    "97000",
    "thirty-one",
    "yes",
};

inline std::string typed_answers() {
    std::string keys;
    for (const std::string_view answer : answers) keys += std::string(answer) + "\r";
    return keys;
}

// The environment in which every write to and sync of a file named BOARD.APP
// fails (e2e/write_fault.cpp), and so does the close after the program's
// report: the run time's own report follows, with the exit pause.
inline std::vector<std::string> letter_write_fault() {
    // The sanitizers' run time would refuse to come after the preloaded library.
    return {std::string("LD_PRELOAD=") + WRITE_FAULT_LIBRARY, "ASAN_OPTIONS=verify_asan_link_order=0"};
}

inline ::testing::AssertionResult terminal_as_found(Session& s) {
    if (same_modes(s.modes(), s.modes_before())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "modes " << describe_modes(s.modes()) << ", found "
                                         << describe_modes(s.modes_before());
}

// The terminal as the run must leave it, whatever ended it: the modes found,
// the cursor shown, the normal screen, and autowrap and the cursor keys'
// normal mode set again after they were last changed.
inline ::testing::AssertionResult terminal_given_back(Session& s) {
    if (!same_modes(s.modes(), s.modes_before())) return terminal_as_found(s);
    if (!s.screen().cursor_visible()) return ::testing::AssertionFailure() << "cursor hidden";
    if (s.screen().alternate_screen_entered()) return ::testing::AssertionFailure() << "alternate screen entered";
    const std::string& out = s.output();
    if (out.find("\033[?7h", out.rfind("\033[?7l")) == std::string::npos) {
        return ::testing::AssertionFailure() << "autowrap not given back";
    }
    if (out.find("\033[?1l", out.rfind("\033[?1h")) == std::string::npos) {
        return ::testing::AssertionFailure() << "cursor keys left in application mode";
    }
    return ::testing::AssertionSuccess();
}

// The program's report at the prompt, under the typed name, and no form.
inline void expect_refused_at_the_prompt(Session& s, const std::string& typed, int error) {
    s.send(typed + "\r" + typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(2)) << end->describe() << "\n" << s.screen().text();
    EXPECT_EQ(s.screen().row_text(4), "Please give this number to the author: " + std::to_string(error))
        << s.screen().text();
    EXPECT_EQ(s.screen().text().find(last_advert_text), std::string::npos) << "the form was drawn";
    EXPECT_TRUE(terminal_given_back(s));
}

}  // namespace e2e
