#pragma once

#include <optional>
#include <string_view>

#include "runtime/os_result.h"

namespace host {

// What moves bytes to and from the caller: the terminal the screen is drawn
// on (host::TtyLink) or a caller's socket. The event loop, the renderer, the
// key decoder and the pacer see only this; which link it is, only the code
// that opens it knows. Its descriptor does not block.
class Link {
public:
    // What a write came to: all written, the caller gone, or stopped early
    // by the interrupt descriptor or the time limit.
    enum class WriteResult { done, gone, interrupted };

    // Rows and columns; 0 for either when unknown.
    struct WindowSize {
        int rows = 0;
        int columns = 0;
    };

    virtual ~Link() = default;

    // The descriptor a wait polls for the caller's bytes and for room to write.
    virtual int fd() const = 0;

    // One read of what is there, without waiting: the count, 0 when nothing
    // is waiting, -1 when the caller is gone (an end of file, a hang-up, a
    // reset connection).
    virtual int read_some(char* buffer, int size) = 0;
    // Writes `bytes`, consuming what was written. While the caller does not
    // take them, waits (at most `timeout_ms`, -1 for no limit); a byte on
    // `interrupt_fd` (if not negative) stops the wait. A caller that has hung
    // up is `gone`.
    virtual WriteResult write_all(std::string_view& bytes, int interrupt_fd, int timeout_ms = -1) = 0;
    // The bytes written that the caller has not taken yet, as far as the link
    // can tell; none when it cannot. Asking may make the next write tell more
    // (a socket's timing mark).
    virtual std::optional<int> unsent() = 0;

    virtual WindowSize size() const = 0;
    // Whether the caller's window changed its size (or asked to be drawn
    // again) in the bytes read since the last call. A terminal's change comes
    // as SIGWINCH instead, which the event loop takes as the same news.
    virtual bool take_size_change() = 0;

    // The link set up for the run (a terminal's raw input), `restore_bytes`
    // kept to undo what the program's output sets, at every ending. An ending
    // by a signal gives it back through signals::give_back_terminal (end_by,
    // from a handler too), so what give_back undoes is registered there
    // (host/process/terminal_setup.h). Fails (errno) with nothing changed.
    virtual runtime::OsResult set_up(std::string_view restore_bytes) = 0;
    // The restore bytes written and the set-up undone; once after each set-up.
    virtual void give_back() = 0;
    // After the process's own stop, which gave it back: set up again, what it
    // was found in noted afresh.
    virtual void take_again() = 0;
    // After a continue from a stop it did not see (SIGSTOP): set up again,
    // what it was found in kept.
    virtual void set_up_again() = 0;

protected:
    // For a write the caller takes nothing of: waits for room, at most
    // `timeout_ms`, a byte on `interrupt_fd` stopping it; none when there is
    // room, else what the write comes to.
    std::optional<WriteResult> wait_for_room(int interrupt_fd, int timeout_ms) const;
};

}  // namespace host
