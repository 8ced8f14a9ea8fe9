#pragma once

#include <memory>

#include "host/link/link.h"

namespace host {

// The terminal the screen is drawn on, opened on its own (non-blocking)
// descriptor: the controlling terminal, or where /dev/tty cannot be opened
// the first of standard input, output and error that is a terminal. Its set-up
// and give-back are setup_terminal and restore_terminal (host/process/terminal_setup.h);
// its window's changes come as SIGWINCH.
class TtyLink final : public Link {
public:
    // The terminal, or none when the process has none (error 0); when there
    // is one that cannot be opened, the error says why. `fallback_rows`: the
    // rows of a window whose size the terminal does not know (a door's pty
    // of 0x0, the drop file's rows); 0: none, the size stays unknown.
    struct Opening {
        std::unique_ptr<TtyLink> link;
        int error = 0;
    };
    static Opening open(int fallback_rows = 0);
    ~TtyLink() override;
    TtyLink(const TtyLink&) = delete;
    TtyLink& operator=(const TtyLink&) = delete;

    int fd() const override { return fd_; }
    // The bytes already waiting at the set-up went through the modes found:
    // with ICRNL an LF among them was a CR, with INLCR a CR was an LF.
    int read_some(char* buffer, int size) override;
    WriteResult write_all(std::string_view& bytes, int interrupt_fd, int timeout_ms = -1) override;
    // What the output queue holds (TIOCOUTQ); none on a pseudo-terminal,
    // whose bytes move on to the other side at once, out of its sight.
    std::optional<int> unsent() override;
    WindowSize size() const override;
    bool take_size_change() override { return false; }
    runtime::OsResult set_up(std::string_view restore_bytes) override;
    void give_back() override;
    void take_again() override;
    void set_up_again() override;

private:
    TtyLink(int fd, int fallback_rows);

    int fd_;
    int fallback_rows_;
    bool pseudo_;
    // Bytes still to read that were typed before the set-up, and how the modes found changed them.
    int typed_before_ = 0;
    bool lf_was_cr_ = false;
    bool cr_was_lf_ = false;
};

}  // namespace host
