#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/output_file.h"
#include "runtime/ports.h"
#include "runtime/run_error.h"
#include "runtime/standard_io.h"

namespace runtime {

class FileSystem;

// Thrown by close_run once everything is given back; it ends the run.
struct ProgramExit {};

// How a run ended, from the least serious to the most, as the process's exit
// status tells it: the program's work done, given up at the user's choice
// (before anything was done), or ended by a failure report.
enum class Outcome { done = 0, given_up = 1, failed = 2 };

// The run time of one run: the error trap, the current error number, the
// numbered line, standard input and output, the open files, and close_run,
// which every ending goes through.
class RunTime {
public:
    RunTime(ConsolePort& console, SystemPort& system, Redirection redirection, FileSystem& file_system);

    // Runs `program` under the trap and returns how it ended.
    Outcome run(const std::function<void()>& program);

    void install_error_trap(std::function<void()> handler);
    bool trap_closed() const { return trap_closed_; }

    std::uint16_t current_error() const { return current_error_; }
    void set_current_error(std::uint16_t code) { current_error_ = code; }

    // The line of the program text now running, which an untrapped error's
    // report names (0: none).
    int numbered_line() const { return numbered_line_; }
    void set_numbered_line(int line) { numbered_line_ = line; }

    // Notes how the run is ending. A more serious outcome replaces the one
    // noted before; the first failure stays the run's, whatever follows it.
    void note_outcome(Outcome outcome, std::uint16_t code = 0);
    Outcome outcome() const { return outcome_; }
    // What caused the outcome: the failure's error number, `break_code`, or 0.
    std::uint16_t outcome_code() const { return outcome_code_; }
    // What the failure that is the outcome met, when it was a file's.
    const std::optional<FileFailure>& outcome_failure() const { return outcome_failure_; }

    // A fact of a redirected standard input's lines that the screen does not
    // tell: a line for standard error, written when the console is given back.
    void note_input(std::string line) { input_notes_.push_back(std::move(line)); }
    // Writes the notes taken so far on standard error, each once.
    void write_input_notes();

    // Ends the run: closes the trap and every file, pauses for a key while an
    // error is current, gives back the console, writes the input's notes, and
    // throws ProgramExit.
    [[noreturn]] void close_run();

    FileTable& files() { return files_; }
    StandardOutput& standard_output() { return output_; }
    StandardInput& standard_input() { return input_; }
    ConsolePort& console() { return console_; }
    SystemPort& system() { return system_; }
    const Redirection& redirection() const { return redirection_; }
    FileSystem& file_system() { return file_system_; }

private:
    void dispatch(const RunError& failure);

    ConsolePort& console_;
    SystemPort& system_;
    FileSystem& file_system_;
    Redirection redirection_;
    StandardOutput output_;
    StandardInput input_;
    FileTable files_;
    std::function<void()> handler_;
    bool trap_closed_ = false;
    std::uint16_t current_error_ = 0;
    int numbered_line_ = 0;
    Outcome outcome_ = Outcome::done;
    std::uint16_t outcome_code_ = 0;
    std::optional<FileFailure> outcome_failure_;
    std::vector<std::string> input_notes_;
};

}  // namespace runtime
