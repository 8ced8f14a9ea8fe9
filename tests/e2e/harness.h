#pragma once

// End-to-end harness: the real binary in a pseudo-terminal, its output read
// by a terminal emulator (libvterm), the screen inspected cell by cell.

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

namespace e2e {

using namespace std::chrono_literals;

struct Color {
    bool is_default = false;
    bool indexed = false;
    int index = -1;  // palette index when indexed
    std::uint8_t red = 0, green = 0, blue = 0;  // when not indexed
    bool operator==(const Color&) const = default;
};
Color indexed(int index);
Color rgb(std::uint32_t value);
std::string describe(const Color& color);

struct Cell {
    char32_t ch = U' ';  // a blank for an erased cell too
    Color fg, bg;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

// A terminal emulator screen fed with what a program writes.
class VtScreen {
public:
    VtScreen(int rows, int columns);
    ~VtScreen();
    VtScreen(const VtScreen&) = delete;
    VtScreen& operator=(const VtScreen&) = delete;

    void write(std::string_view bytes);
    void resize(int rows, int columns);
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // Rows and columns from 1.
    Cell cell(int row, int column) const;
    // The characters of columns `from` to `to` of a row, as UTF-8.
    std::string span(int row, int from, int to) const;
    // The row's characters as UTF-8, trailing blanks cut.
    std::string row_text(int row) const;
    // Every row, joined by line ends.
    std::string text() const;
    int cursor_row() const;
    int cursor_column() const;
    bool cursor_visible() const { return cursor_visible_; }
    // 1 block, 2 underline, 3 bar (libvterm's numbering).
    int cursor_shape() const { return cursor_shape_; }
    bool cursor_blink() const { return cursor_blink_; }
    bool alternate_screen_entered() const { return altscreen_entered_; }
    // Lines the screen scrolled off its top.
    int scrolled_lines() const { return scrolled_lines_; }
    int bells() const { return bells_; }

    // What the terminal answers (query replies, keys typed through it).
    void on_output(std::function<void(std::string_view)> sink) { sink_ = std::move(sink); }
    // A key as the terminal sends it: "Enter", "Esc", "Tab", "Backspace",
    // "Up", "Down", "Left", "Right", "Home", "End", "Ins", "Del", "PgUp",
    // "PgDn", "F1".."F12", a single character, each with optional prefixes
    // "Shift-", "Ctrl-", "Alt-" (e.g. "Ctrl-Left", "Ctrl-c", "Alt-x").
    void key(std::string_view name);

private:
    struct Impl;
    friend struct Impl;
    std::unique_ptr<Impl> impl_;
    int rows_;
    int columns_;
    bool cursor_visible_ = true;
    int cursor_shape_ = 1;
    bool cursor_blink_ = true;
    bool altscreen_entered_ = false;
    int scrolled_lines_ = 0;
    int bells_ = 0;
    std::function<void(std::string_view)> sink_;
};

struct Options {
    int rows = 25;
    int columns = 80;
    std::string term = "xterm-256color";
    std::string locale = "C.UTF-8";
    // Extra environment entries, "NAME=value".
    std::vector<std::string> environment;
    // When set, standard input / output are these files (the pty stays the
    // controlling terminal).
    std::string stdin_path;
    std::string stdout_path;
    std::string binary = APPLY_BINARY;
    // Run the program as a shell runs a job: in its own foreground process
    // group under a parent in the same session, so that SIGTSTP can stop it.
    bool job_control = false;
    // Start the program with SIGHUP ignored, as nohup does.
    bool ignore_hangup = false;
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
    // A new window size, as a terminal reports it (the program gets SIGWINCH).
    void resize(int rows, int columns);
    void signal(int sig);
    // The terminal goes away: the pty's master side is closed.
    void hang_up();

    // Waits for the process to end, reading its output meanwhile.
    std::optional<Ending> wait_exit(std::chrono::milliseconds timeout = 10s);
    bool running();
    // Whether the program is stopped (by SIGTSTP, say) right now.
    bool stopped() const;
    // Whether the program is blocked waiting for input with no time limit, as
    // when it waits for a key (not while it pauses or paces its output).
    bool waiting_for_input() const;

    // The pty's modes (as stty -g would show them) now, and as they were
    // before the program started.
    termios modes() const;
    const termios& modes_before() const { return modes_before_; }

    // Everything the program wrote.
    const std::string& output() const { return output_; }

private:
    void read_available(int timeout_ms);

    VtScreen screen_;
    int master_ = -1;
    pid_t pid_ = -1;  // the child, the program or its job-control parent
    pid_t program_ = -1;
    std::optional<Ending> ending_;
    bool output_closed_ = false;
    termios modes_before_{};
    std::string output_;
};

// Whether two mode snapshots are the same, and what differs when not.
bool same_modes(const termios& a, const termios& b);
std::string describe_modes(const termios& modes);

}  // namespace e2e
