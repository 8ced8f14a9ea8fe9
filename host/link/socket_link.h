#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "host/link/link.h"
#include "host/link/telnet.h"

namespace host {

// The caller's connection handed over as a socket (a board's door socket,
// systemd's accepted connection): the screen and keys go over it as over a
// terminal, through the telnet layer (host/link/telnet.h), or raw where the board
// has decoded telnet already. The descriptor is the board's as much as ours:
// its flags stay as found and it stays open; every call is non-blocking by its
// own flags (MSG_DONTWAIT) and none raises SIGPIPE (MSG_NOSIGNAL). Its set-up
// sends the telnet opening (what the socket does not take goes before the
// next write) and keeps the restore bytes, which every ending
// writes as a terminal's (host/process/terminal_setup.h); its window's size comes
// from NAWS.
class SocketLink final : public Link {
public:
    // `fallback_rows`: the rows where the caller's NAWS gives none (a drop
    // file's), 0 for none.
    SocketLink(int fd, bool telnet, int fallback_rows,
               std::chrono::milliseconds mark_wait = std::chrono::seconds(5));

    int fd() const override { return fd_; }
    // The caller's data, telnet decoded; its requests are answered at once,
    // as far as the socket takes the answers, the rest before the next write.
    // A read of 0 bytes (the caller closed) or a reset is the caller gone.
    int read_some(char* buffer, int size) override;
    // 0xFF doubled over telnet.
    WriteResult write_all(std::string_view& bytes, int interrupt_fd, int timeout_ms = -1) override;
    // What the kernel has not handed to the caller yet (SIOCOUTQ); over
    // telnet also what the caller's own side holds unread, which no count
    // on this side sees (a modem's buffer, the caller's kernel): the write
    // after a look here ends with a timing mark, and the bytes up to the last
    // mark answered are the ones taken. A caller that leaves a mark
    // unanswered for `mark_wait` is counted by the socket alone from then on.
    std::optional<int> unsent() override;
    // The caller's NAWS, else the fallback rows (or 25) and 80 columns.
    WindowSize size() const override;
    // A NAWS of another size than the last.
    bool take_size_change() override;
    runtime::OsResult set_up(std::string_view restore_bytes) override;
    void give_back() override;
    // A socket has no modes that a stop could change.
    void take_again() override {}
    void set_up_again() override {}

private:
    // One non-blocking send of what is owed and then of `bytes`, consuming
    // what went; the send's result. `more_follows`: held for what is sent
    // next (MSG_MORE).
    ssize_t send_some(std::string_view& bytes, bool more_follows = false);
    // The wire bytes for what is owed and then `bytes`, and how `sent` of
    // them consumes both.
    std::string wire(std::string_view bytes) const;
    void consume(std::size_t sent, std::string_view& bytes);
    // A timing mark after what was written, unless one awaits its answer.
    void send_mark();

    int fd_;
    std::optional<Telnet> telnet_;
    int fallback_rows_;
    Telnet::WindowSize window_;
    bool size_changed_ = false;
    // The second 0xFF of a doubled one whose first went out: it goes first.
    bool half_iac_ = false;
    // Telnet's own bytes (the opening, answers) not sent yet: they go next.
    std::string owed_;
    // The wire bytes the kernel has taken, and how many of them the caller
    // has read, as its answers to timing marks tell.
    std::uint64_t taken_ = 0;
    std::uint64_t read_up_to_ = 0;
    // Where the mark awaiting its answer ends on the wire, and when it was sent.
    std::optional<std::uint64_t> mark_end_;
    std::chrono::steady_clock::time_point mark_sent_;
    std::chrono::milliseconds mark_wait_;
    bool mark_next_write_ = false;
    bool marks_answered_ = true;
};

}  // namespace host
