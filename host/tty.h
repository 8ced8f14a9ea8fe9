#pragma once

#include <string_view>

#include <termios.h>

namespace host {

// The controlling terminal, opened on its own (non-blocking) descriptor.
class Tty {
public:
    // What a write came to: all written, the terminal gone, or stopped early
    // by the interrupt descriptor or the time limit.
    enum class WriteResult { done, gone, interrupted };

    // The controlling terminal, or none (`fd() < 0`) when the process has none.
    Tty();
    ~Tty();
    Tty(const Tty&) = delete;
    Tty& operator=(const Tty&) = delete;

    int fd() const { return fd_; }
    const termios& found_modes() const { return found_; }

    // Notes the modes as they are now and switches to raw input: no echo, no
    // line editing, no signals from keys, no flow control, no CR-to-NL, no
    // output processing.
    void enter_raw();
    // Back to the modes noted by `enter_raw`.
    void restore();
    // Raw input again, after someone else changed the modes while the process was stopped.
    void reapply_raw();
    bool raw() const { return raw_; }

    // Writes `bytes`, consuming what was written. While the terminal does not
    // take them, waits (at most `timeout_ms`, -1 for no limit); a byte on
    // `interrupt_fd` (if not negative) stops the wait. A terminal that has
    // hung up is `gone`.
    WriteResult write_all(std::string_view& bytes, int interrupt_fd, int timeout_ms = -1);
    // One non-blocking read; 0 when nothing is waiting, -1 when the terminal is gone.
    int read_some(char* buffer, int size);
    // Rows and columns; 0 for either when unknown.
    void size(int& rows, int& columns) const;

private:
    int fd_ = -1;
    termios found_{};
    termios raw_modes_{};
    bool raw_ = false;
};

}  // namespace host
