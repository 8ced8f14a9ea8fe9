#include "runtime/run_time.h"

#include <new>
#include <optional>
#include <utility>

#include "runtime/reports.h"

namespace runtime {

RunTime::RunTime(ConsolePort& console, SystemPort& system, Redirection redirection, FileSystem& file_system)
    : console_(console),
      system_(system),
      file_system_(file_system),
      redirection_(redirection),
      output_(console, file_system, redirection.output, redirection.output_fd),
      input_(file_system, redirection.input_fd),
      files_(file_system, console, output_, redirection.screen) {}

Outcome RunTime::run(const std::function<void()>& program) {
    // Memory that runs out anywhere is the run time's own failure, 7.
    const RunError out_of_memory{err::out_of_memory, SourcePlace::here()};
    std::optional<RunError> failure;
    try {
        program();
    } catch (const RunError& e) {
        failure = e;
    } catch (const std::bad_alloc&) {
        failure = out_of_memory;
    } catch (const ProgramExit&) {
        return outcome_;
    }
    // The program ends only through close_run; a failure goes to the trap,
    // and a failure in the trap or in close_run to the report.
    while (failure) {
        const RunError current = *failure;
        const bool trap_was_closed = trap_closed_;
        failure.reset();
        try {
            dispatch(current);
        } catch (const RunError& e) {
            failure = e;
        } catch (const std::bad_alloc&) {
            // The run time's own report of 7 finding no memory either would
            // only fail again: the run ends without it.
            if (current.code == err::out_of_memory && trap_was_closed) break;
            failure = out_of_memory;
        } catch (const ProgramExit&) {
            return outcome_;
        }
    }
    return outcome_;
}

void RunTime::install_error_trap(std::function<void()> handler) { handler_ = std::move(handler); }

void RunTime::note_outcome(Outcome outcome, std::uint16_t code) {
    if (outcome <= outcome_) return;
    outcome_ = outcome;
    outcome_code_ = code;
}

void RunTime::dispatch(const RunError& failure) {
    current_error_ = failure.code;
    std::optional<FileFailure> met = files_.take_failure();
    if (outcome_ < Outcome::failed) outcome_failure_ = std::move(met);
    note_outcome(Outcome::failed, failure.code);
    if (code_class(failure.code) == 0 && handler_ && !trap_closed_) {
        trap_closed_ = true;
        handler_();
    }
    report_untrapped_error(*this, failure);
}

void RunTime::close_run() {
    trap_closed_ = true;
    files_.close_all_files();
    if (current_error_ != 0) exit_pause(*this);
    console_.close_console();
    write_input_notes();
    throw ProgramExit{};
}

void RunTime::write_input_notes() {
    for (const std::string& line : std::exchange(input_notes_, {})) system_.write_standard_error(line);
}

}  // namespace runtime
