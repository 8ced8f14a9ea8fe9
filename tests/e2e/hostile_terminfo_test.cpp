// A terminfo entry is outside input: a capability whose parameters are not
// the numbers the program passes is not used, as though the entry lacked it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

struct HostileCase {
    const char* case_name;
    // One capability in terminfo source, put over xterm-256color's.
    const char* capability;
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.case_name; }

const HostileCase hostile_cases[] = {
    {"CursorAddressWithAString", "cup=\\E[%p1%s;%p2%dH"},
    {"CursorAddressWithAThirdParameter", "cup=\\E[%i%p1%d;%p3%dH"},
    {"CursorAddressWithStringLength", "cup=\\E[%p1%l%d;%p2%dH"},
    {"SyncWithAString", "Sync=\\E[?2026%?%p1%{1}%-%tl%eh%;%p1%s"},
    {"MoveRightWithAString", "cuf=\\E[%p1%sC"},
    {"ColumnWithAPaddedString", "hpa=\\E[%p1%:-10sG"},
    {"RowWithAWideString", "vpa=\\E[%p1%8.2sd"},
    {"EraseWithAString", "ech=\\E[%p1%#sX"},
    {"CursorShapeWithAString", "Ss=\\E[%p1%s q"},
    {"MoveDownWithAFarParameter", "cud=\\E[%p9%dB"},
};

class HostileTerminfo : public ::testing::TestWithParam<HostileCase> {};

// The entry compiled with tic into a folder of its own, named by TERMINFO.
TEST_P(HostileTerminfo, CapabilityIsLeftUnusedAndTheRunGoesOn) {
    const TemporaryFolder dir;
    write_file(dir / "hostile.src",
               std::string("hostile|a terminal with one hostile capability,\n\t") + GetParam().capability +
                   ",\n\tuse=xterm-256color,\n");
    const std::string tic = "tic -x -o '" + (dir / "terminfo").string() + "' '" + (dir / "hostile.src").string() + "'";
    ASSERT_EQ(std::system(tic.c_str()), 0) << tic;

    Options options;
    options.term = "hostile";
    options.environment = {"TERMINFO=" + (dir / "terminfo").string()};
    Session s(options);
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    EXPECT_EQ(s.screen().row_text(1), "What Should I call the application file (*.APP)");
    EXPECT_EQ(s.screen().row_text(2), "[            ]");
    s.send("board.app\r");
    ASSERT_TRUE(s.wait_for_text(last_advert_text)) << s.screen().text();
    ASSERT_TRUE(cursor_at(s, first_field_row, answer_column)) << s.screen().text();
    s.send(typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe();
    EXPECT_TRUE(terminal_given_back(s));
    EXPECT_NE(read_file(dir / "BOARD.APP").find("Logon PW           : swordfish\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Terminfo, HostileTerminfo, ::testing::ValuesIn(hostile_cases),
                         [](const auto& info) { return std::string(info.param.case_name); });

}  // namespace
}  // namespace e2e
