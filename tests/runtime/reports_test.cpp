#include "runtime/reports.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <unistd.h>

#include "host/process/posix_file_system.h"
#include "runtime/message_table.h"
#include "runtime/run_time.h"
#include "support/fake_ports.h"

using runtime::RunTime;

namespace {

TEST(MessageTable, TextsByCode) {
    const std::pair<std::uint16_t, const char*> cases[] = {
        {5, "Illegal function call"},
        {0x1005, "Illegal function call"},
        {61, "Disk full"},
        {62, "Input past end of file"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {200, "Unprintable error"},
        {0, "Unprintable error"},
        {0x8000, "Redo from start"},
        {runtime::break_code, "*Break*"},
        {0x8007, "Hit any key to return to system"},
        {0x9007, "Out of stack space"},
        {0x9400, "No line number in "},
        {0x9800, "Requires DOS 2.10 or later"},
        {0x8055, "Unprintable error"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(runtime::message_text(code), text) << code;
}

// A run with fake ports; standard output may go to a temporary file.
struct RunTimeTest : ::testing::Test {
    testing_support::FakeConsolePort console;
    testing_support::FakeSystemPort system;
    host::PosixFileSystem file_system;
    std::FILE* output_file = std::tmpfile();

    std::unique_ptr<RunTime> make(bool redirect_output) {
        runtime::Redirection redirection;
        redirection.output = redirect_output;
        redirection.output_fd = fileno(output_file);
        return std::make_unique<RunTime>(console, system, redirection, file_system);
    }
    std::string redirected_output() {
        std::fflush(output_file);
        std::string text;
        std::rewind(output_file);
        for (int c; (c = std::fgetc(output_file)) != EOF;) text += static_cast<char>(c);
        return text;
    }
    ~RunTimeTest() override { std::fclose(output_file); }
};

TEST_F(RunTimeTest, TrappedFailureRunsTheHandlerOnceAndEndsWithoutPause) {
    auto rt = make(false);
    int handled = 0;
    const runtime::Outcome outcome = rt->run([&] {
        rt->install_error_trap([&] {
            ++handled;
            EXPECT_EQ(rt->current_error(), 76);
            EXPECT_TRUE(rt->trap_closed());
            rt->set_current_error(0);
            rt->close_run();
        });
        runtime::raise_error(76);
    });
    EXPECT_EQ(outcome, runtime::Outcome::failed);
    EXPECT_EQ(rt->outcome_code(), 76);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(console.key_waits, 0);
    EXPECT_TRUE(console.closed);
}

TEST_F(RunTimeTest, FailureInsideTheHandlerGetsTheUntrappedReportAndThePause) {
    auto rt = make(false);
    const runtime::Outcome outcome = rt->run([&] {
        rt->install_error_trap([&] {
            rt->set_numbered_line(5802);
            runtime::raise_error(71);
        });
        runtime::raise_error(61);
    });
    EXPECT_EQ(outcome, runtime::Outcome::failed);
    EXPECT_EQ(rt->outcome_code(), 61) << "the first failure is the run's";
    const std::string& out = console.standard_output;
    const std::string head = "\r\nDisk not ready in line 5802 of module APPLY    at address ";
    ASSERT_EQ(out.substr(0, head.size()), head);
    const std::string location = out.substr(head.size(), 9);
    EXPECT_EQ(location.size(), 9u);
    EXPECT_EQ(location[4], ':');
    for (const char c : location.substr(0, 4) + location.substr(5)) EXPECT_TRUE(std::isxdigit(c) && !std::islower(c)) << location;
    EXPECT_EQ(out.substr(head.size() + 9), "\r\n\r\nHit any key to return to system\r\n");
    EXPECT_EQ(system.pauses, 1);
    EXPECT_EQ(console.discards, 1);
    EXPECT_EQ(console.key_waits, 1);
    EXPECT_TRUE(console.closed);
}

TEST_F(RunTimeTest, UntrappedReportBytesOnRedirectedOutputWithoutLineNumberAndWithoutPause) {
    auto rt = make(true);
    rt->run([&] { runtime::raise_error(5); });  // no trap installed
    const std::string out = redirected_output();
    const std::string head = "\r\nIllegal function call in line No line number in module APPLY    at address ";
    ASSERT_EQ(out.substr(0, head.size()), head);
    EXPECT_EQ(out.size(), head.size() + 9 + 2);
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
    EXPECT_TRUE(console.standard_output.empty());
    EXPECT_EQ(system.pauses, 0);
    EXPECT_EQ(console.key_waits, 0);
}

TEST_F(RunTimeTest, InternalFailuresNeverReachTheTrap) {
    auto rt = make(false);
    int handled = 0;
    rt->run([&] {
        rt->install_error_trap([&] { ++handled; });
        rt->set_numbered_line(100);
        runtime::raise_error(0x9007);  // of class 90h, the run time's own: "Out of stack space"
    });
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(console.standard_output.substr(0, 36), "\r\nOut of stack space in line 100 of ");
}

TEST_F(RunTimeTest, BreakWritesItsWordAndPausesUnlessRedirected) {
    for (const bool redirected : {false, true}) {
        console = {};
        system = {};
        auto rt = make(redirected);
        EXPECT_EQ(rt->run([&] { runtime::report_break(*rt); }), runtime::Outcome::given_up);
        EXPECT_EQ(rt->outcome_code(), runtime::break_code);
        const std::string out = redirected ? redirected_output() : console.standard_output;
        EXPECT_EQ(out, redirected ? "*Break*" : "*Break*\r\nHit any key to return to system\r\n");
        EXPECT_EQ(console.discards, redirected ? 1 : 2);
        EXPECT_EQ(console.key_waits, redirected ? 0 : 1);
        EXPECT_TRUE(console.closed);
    }
}

TEST_F(RunTimeTest, EndingWithoutErrorClosesWithoutPause) {
    auto rt = make(false);
    EXPECT_EQ(rt->run([&] { rt->close_run(); }), runtime::Outcome::done);
    EXPECT_TRUE(console.standard_output.empty());
    EXPECT_EQ(console.key_waits, 0);
    EXPECT_TRUE(console.closed);
}

// A console port whose standard output finds no memory.
struct NoMemoryConsole : testing_support::FakeConsolePort {
    void write_standard_output(std::string_view) override { throw std::bad_alloc(); }
};

// Memory that runs out is failure 7 through the trap, wherever it ran out: in
// a stage, in the trap's own report (then the run time's report of 7), and a
// run-time report that finds no memory either ends the run, not retried.
TEST_F(RunTimeTest, MemoryRunningOutIsFailureSeven) {
    for (const bool report_fails : {false, true}) {
        for (const bool untrapped_fails : {false, true}) {
            SCOPED_TRACE(std::string(report_fails ? "report fails" : "report works") +
                         (untrapped_fails ? ", untrapped report fails" : ""));
            NoMemoryConsole no_memory;
            console = {};
            testing_support::FakeConsolePort& port = untrapped_fails ? no_memory : console;
            RunTime rt(port, system, runtime::Redirection{}, file_system);
            int handled = 0;
            const runtime::Outcome outcome = rt.run([&] {
                rt.install_error_trap([&] {
                    ++handled;
                    EXPECT_EQ(rt.current_error(), 7);
                    if (report_fails) throw std::bad_alloc();
                    rt.set_current_error(0);
                    rt.close_run();
                });
                throw std::bad_alloc();
            });
            EXPECT_EQ(outcome, runtime::Outcome::failed);
            EXPECT_EQ(rt.outcome_code(), 7);
            EXPECT_EQ(handled, 1);
            const bool untrapped = console.standard_output.starts_with("\r\nOut of memory in line");
            EXPECT_EQ(untrapped, report_fails && !untrapped_fails) << console.standard_output;
        }
    }
}

}  // namespace
