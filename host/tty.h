#pragma once

#include <string_view>

namespace host {

// The terminal the screen is drawn on, opened on its own (non-blocking)
// descriptor: the controlling terminal, or where /dev/tty cannot be opened
// the first of standard input, output and error that is a terminal.
class Tty {
public:
    // What a write came to: all written, the terminal gone, or stopped early
    // by the interrupt descriptor or the time limit.
    enum class WriteResult { done, gone, interrupted };

    // The terminal, or none (`fd() < 0`): when there is none, `open_error()`
    // is 0; when there is one that cannot be opened, it says why.
    Tty();
    ~Tty();
    Tty(const Tty&) = delete;
    Tty& operator=(const Tty&) = delete;

    int fd() const { return fd_; }
    int open_error() const { return open_error_; }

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
    void open_terminal();

    int fd_ = -1;
    int open_error_ = 0;
};

}  // namespace host
