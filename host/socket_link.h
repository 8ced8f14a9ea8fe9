#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

#include "host/link.h"
#include "host/telnet.h"

namespace host {

// The caller's connection handed over as a socket (a board's door socket,
// systemd's accepted connection): the screen and keys go over it as over a
// terminal, through the telnet layer (host/telnet.h), or raw where the board
// has decoded telnet already. The descriptor is the board's as much as ours:
// its flags stay as found and it stays open; every call is non-blocking by its
// own flags (MSG_DONTWAIT) and none raises SIGPIPE (MSG_NOSIGNAL). Its set-up
// sends the telnet opening (what the socket does not take goes before the
// next write) and keeps the restore bytes, which every ending
// writes as a terminal's (host/terminal_setup.h); its window's size comes
// from NAWS.
class SocketLink final : public Link {
public:
    // `fallback_rows`: the rows where the caller's NAWS gives none (a drop
    // file's), 0 for none.
    SocketLink(int fd, bool telnet, int fallback_rows);

    int fd() const override { return fd_; }
    // The caller's data, telnet decoded; its requests are answered at once,
    // as far as the socket takes the answers, the rest before the next write.
    // A read of 0 bytes (the caller closed) or a reset is the caller gone.
    int read_some(char* buffer, int size) override;
    // 0xFF doubled over telnet.
    WriteResult write_all(std::string_view& bytes, int interrupt_fd, int timeout_ms = -1) override;
    // What the kernel has not handed to the caller yet (SIOCOUTQ).
    std::optional<int> unsent() const override;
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
    // what went; the send's result.
    ssize_t send_some(std::string_view& bytes);
    // The wire bytes for what is owed and then `bytes`, and how `sent` of
    // them consumes both.
    std::string wire(std::string_view bytes) const;
    void consume(std::size_t sent, std::string_view& bytes);

    int fd_;
    std::optional<Telnet> telnet_;
    int fallback_rows_;
    Telnet::WindowSize window_;
    bool size_changed_ = false;
    // The second 0xFF of a doubled one whose first went out: it goes first.
    bool half_iac_ = false;
    // Telnet's own bytes (the opening, answers) not sent yet: they go next.
    std::string owed_;
};

}  // namespace host
