#include "runtime/reports.h"

#include <cstdio>
#include <string>

#include "runtime/message_table.h"
#include "runtime/run_time.h"

namespace runtime {
namespace {

constexpr std::string_view module_name = "APPLY   ";
constexpr std::string_view line_end = "\r\n";

std::string_view piece(std::uint8_t number) { return message_text(make_code(message_class::report, number)); }

}  // namespace

std::string failure_location(const RunError& failure) {
    // The segment names the source file (a 16-bit hash of its name), the offset its line.
    std::uint32_t hash = 2166136261u;
    for (const char* p = failure.where.file; *p != '\0'; ++p) {
        hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
    }
    const unsigned segment = (hash ^ (hash >> 16)) & 0xFFFFu;
    const unsigned offset = failure.where.line & 0xFFFFu;
    char text[10];
    std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
    return text;
}

void report_untrapped_error(RunTime& rt, const RunError& failure) {
    const std::uint16_t code = failure.code;
    std::string report(line_end);
    report += message_text(code);
    report += piece(8);
    report += piece(10);
    if (rt.numbered_line() != 0) {
        report += std::to_string(rt.numbered_line());
        report += piece(9);
    } else {
        report += message_text(make_code(message_class::no_line, 0));
    }
    report += piece(11);
    report += module_name;
    report += piece(12);
    report += failure_location(failure);
    report += line_end;
    rt.standard_output().write(report);
    rt.set_current_error(code);
    rt.close_run();
}

void report_break(RunTime& rt) {
    rt.console().discard_keys();
    rt.standard_output().write(message_text(break_code));
    rt.set_current_error(break_code);
    rt.note_outcome(Outcome::given_up, break_code);
    rt.close_run();
}

void exit_pause(RunTime& rt) {
    if (rt.redirection().input || rt.redirection().output) return;
    std::string prompt(line_end);
    prompt += piece(7);
    rt.standard_output().write(prompt);
    rt.system().pause_briefly();
    rt.console().discard_keys();
    rt.console().wait_key();
    rt.standard_output().write(line_end);
}

}  // namespace runtime
