// The real binary with its standard input from a file of awkward bytes: the
// title screen's key from the terminal, the rest from the file.
#include <gtest/gtest.h>

#include <memory>

#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

// The program in a scratch directory, its standard input a file there.
struct InputRun {
    TemporaryFolder dir;
    std::unique_ptr<Session> session;

    // Runs with `bytes` as standard input, past the title screen, to its end.
    std::optional<Ending> run(const std::string& bytes) {
        write_file(dir / "input", bytes);
        Options options;
        options.stdin_path = (dir / "input").string();
        session = std::make_unique<Session>(options);
        if (!session->wait_for_text("Quorvane Application")) return std::nullopt;
        session->key("x");
        return session->wait_exit();
    }
};

TEST(StandardInput, EndingInsideAFieldIsReportedAs62WithoutALetter) {
    InputRun run;
    const std::optional<Ending> end = run.run("board.app\r\nDana\rWexler\nCedar Run\r\nHal");
    Session* s = run.session.get();
    ASSERT_TRUE(end) << "still running\n" << s->screen().text();
    EXPECT_TRUE(end->exited(2)) << end->describe();
    // The fourth field, row 7: the text so far, the report right behind it.
    EXPECT_EQ(s->screen().span(7, 21, 74), "HalAn error has occured, Abnormal program termination.");
    EXPECT_EQ(s->screen().row_text(8).substr(0, 42), "Please give this number to the author: 62 ");
    EXPECT_TRUE(terminal_as_found(*s));
    EXPECT_EQ(run.dir.entries(), std::set<std::string>{"input"});
}

TEST(StandardInput, BinaryBytesAndOverlongLinesStillMakeALetter) {
    InputRun run;
    std::string bytes = "board.app\r";
    bytes += std::string("N\0L\xFD\xFE", 5) + "\n";  // NUL enters 254, 253 is kept, 254 rings
    bytes += std::string(300, 'x') + "\r\n";            // 240 kept, then the last 12
    for (int field = 3; field <= 16; ++field) bytes += "\x1b\x01\x7F" + std::to_string(field) + "\r";
    const std::optional<Ending> end = run.run(bytes);
    Session* s = run.session.get();
    ASSERT_TRUE(end) << "still running\n" << s->screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe();
    EXPECT_TRUE(terminal_as_found(*s));
    const std::string letter = read_file(run.dir / "BOARD.APP");
    EXPECT_NE(letter.find("SysOp First Name   : N\xFEL\xFD\r\n"), std::string::npos) << letter;
    EXPECT_NE(letter.find("SysOp Last Name    : " + std::string(252, 'x') + "\r\n"), std::string::npos) << letter;
    EXPECT_NE(letter.find("Hub?               : \x01\x7F" "16\r\n"), std::string::npos) << letter;
}

}  // namespace
}  // namespace e2e
