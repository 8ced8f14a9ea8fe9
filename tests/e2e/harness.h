#pragma once

// End-to-end harness: the real binary in a pseudo-terminal, its output read
// by a terminal emulator (support/vt_screen.h), the screen inspected cell by cell.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <termios.h>

#include "e2e/telnet_caller.h"
#include "support/vt_screen.h"

namespace e2e {

using namespace std::chrono_literals;

using testing_support::Cell;
using testing_support::Color;
using testing_support::describe;
using testing_support::indexed;
using testing_support::rgb;
using testing_support::VtScreen;

struct Options {
    int rows = 25;
    int columns = 80;
    std::string term = "xterm-256color";
    std::string locale = "C.UTF-8";
    // Extra environment entries, "NAME=value", each in place of an inherited
    // one of the same name.
    std::vector<std::string> environment;
    // When set, standard input / output / error are these files (the pty
    // stays the controlling terminal).
    std::string stdin_path;
    std::string stdout_path;
    std::string stderr_path;
    std::string binary = APPLY_BINARY;
    // What follows the binary's name on its command line (for a shell, say).
    std::vector<std::string> arguments;
    // When above 0, the number of open files the program may have (as
    // `prlimit --nofile`), only standard input, output and error open at start.
    int open_files_limit = 0;
    // Run the program as a shell runs a job: in its own foreground process
    // group under a parent in the same session, so that SIGTSTP can stop it.
    bool job_control = false;
    // Start the program with SIGHUP ignored, as nohup does.
    bool ignore_hangup = false;
    // The terminal shows code page 437, as a BBS terminal program does: the
    // program's bytes above 127 reach the emulator as the glyphs they are there.
    bool cp437 = false;
    // When above 0, the bytes a second the caller's side reads, as a modem
    // line carries them (what an idle line could have carried is not saved
    // up beyond a tenth of a second's); else all as it comes.
    int read_rate = 0;
    // When set, the program runs as a door on the caller's socket, as
    // Synchronet and WWIV start one: no terminal (a session of its own),
    // standard input and output on /dev/null, standard error on
    // `stderr_path` or /dev/null, and the caller's end of a TCP loopback
    // connection, which the caller (e2e/telnet_caller.h) speaks at the far
    // end, on this descriptor (the test names it on the command line).
    // `rows` and `columns` are the caller's window.
    struct Socket {
        int fd = 5;
        TelnetCaller::Options caller;
        // The caller's SO_RCVBUF (0: the system's).
        int receive_buffer = 0;
    };
    std::optional<Socket> socket;
    // A terminal's own answers to questions the program writes: each
    // question is kept from the emulator (which would give its own answer)
    // and the reply sent back at once; an empty reply answers nothing.
    struct Answer {
        std::string question;
        std::string reply;
    };
    std::vector<Answer> answers;
};

// How a process ended.
struct Ending {
    int status = 0;  // as waitpid reports it
    bool exited(int code) const;
    bool killed_by(int sig) const;
    std::string describe() const;
};

// The program running in a pseudo-terminal, its output fed to a VtScreen.
class Session {
public:
    explicit Session(Options options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    VtScreen& screen() { return screen_; }
    // The program's process.
    pid_t pid() const { return program_; }

    // Reads output until `done` holds or the time runs out; whether it held.
    bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);
    bool wait_for_text(std::string_view text, std::chrono::milliseconds timeout = 10s);
    // Reads output for a while.
    void pump(std::chrono::milliseconds duration);

    void send(std::string_view bytes);
    void key(std::string_view name) { screen_.key(name); }
    // A new window size, as a terminal reports it (the program gets SIGWINCH,
    // or over a socket NAWS).
    void resize(int rows, int columns);
    void signal(int sig);
    // The terminal goes away: the pty's master side, or the caller's socket, is closed.
    void hang_up();

    // Waits for the process to end, reading its output meanwhile.
    std::optional<Ending> wait_exit(std::chrono::milliseconds timeout = 10s);
    bool running();
    // Whether the program is stopped (by SIGTSTP, say) right now.
    bool stopped() const;
    // Whether the program is blocked waiting for input with no time limit, as
    // when it waits for a key (not while it pauses or paces its output).
    bool waiting_for_input() const;
    // Whether the program is blocked in a write right now.
    bool waiting_in_write() const;
    // Whether a signal `sig` sent to the program has not been taken yet.
    bool signal_pending(int sig) const;

    // The pty's modes (as stty -g would show them) now, and as they were
    // before the program started.
    termios modes() const;
    const termios& modes_before() const { return modes_before_; }
    // Sets the pty's modes, as stty run by the shell does.
    void set_modes(const termios& modes);

    // Everything the program wrote (over a socket, what the terminal was
    // given: the data, telnet's commands removed, as code page 437 bytes).
    const std::string& output() const { return output_; }
    // Over a socket: the caller's end.
    const TelnetCaller& caller() const { return *caller_; }

private:
    void start_on_pty(const Options& options);
    void start_on_socket(const Options& options);
    void read_available(int timeout_ms);
    void write_bytes(std::string_view bytes);
    // What the program wrote (over a socket, its data) as the emulator
    // takes it, the answered questions taken out and their replies sent.
    void take_output(std::string data);

    VtScreen screen_;
    int master_ = -1;
    pid_t pid_ = -1;  // the child, the program or its job-control parent
    pid_t program_ = -1;
    std::optional<Ending> ending_;
    bool output_closed_ = false;
    termios modes_before_{};
    std::string output_;
    std::optional<TelnetCaller> caller_;
    bool cp437_ = false;
    int read_rate_ = 0;
    // What the line may carry now, and when that was reckoned.
    double line_credit_ = 0;
    std::chrono::steady_clock::time_point reckoned_ = std::chrono::steady_clock::now();
    std::vector<Options::Answer> answers_;
};

// Whether two mode snapshots are the same, and what differs when not.
bool same_modes(const termios& a, const termios& b);
std::string describe_modes(const termios& modes);

}  // namespace e2e
