/*
 * Carries screen bytes and keys over a non-blocking socket, with or without telnet. Everything
 * sent passes through send_some, which builds the wire bytes, sends once and then strikes off what
 * the kernel took. Telnet's own bytes gather in owed_ and go ahead of screen data. taken_,
 * mark_end_ and read_up_to_ are positions in one count of wire bytes, from which the caller's
 * unread backlog is worked out: a look at the backlog arms a timing mark, a write sends it, and a
 * later read sees its answer.
 */
#include "host/link/socket_link.h"

#include <cerrno>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "console/screen_types.h"
#include "host/process/signals.h"
#include "host/process/terminal_setup.h"

namespace host {
namespace {

constexpr int read_size = 4096;
// The most bytes put on the wire at once.
constexpr std::size_t chunk = 4096;

bool hung_up(int error) { return error != EAGAIN && error != EWOULDBLOCK && error != EINTR; }

}  // namespace

SocketLink::SocketLink(int fd, bool telnet, int fallback_rows, std::chrono::milliseconds mark_wait)
    : fd_(fd), fallback_rows_(fallback_rows), mark_wait_(mark_wait) {
    if (telnet) telnet_.emplace();
}

runtime::OsResult SocketLink::set_up(std::string_view restore_bytes) {
    if (telnet_) owed_ += telnet_->opening();
    std::string_view none;
    send_some(none);
    return setup_socket(fd_, restore_bytes);
}

void SocketLink::give_back() { signals::give_back_terminal(); }

int SocketLink::read_some(char* buffer, int size) {
    char bytes[read_size];
    const ssize_t n = ::recv(fd_, bytes, std::min(size, read_size), MSG_DONTWAIT);
    if (n == 0 || (n < 0 && hung_up(errno))) return -1;
    if (n < 0) return 0;
    if (!telnet_) {
        std::copy(bytes, bytes + n, buffer);
        return static_cast<int>(n);
    }
    Telnet::Received received;
    telnet_->receive(std::string_view(bytes, static_cast<std::size_t>(n)), received);
    // A NAWS that repeats the known size raises no change, so it causes no redraw.
    if (received.window && !(*received.window == window_)) {
        window_ = *received.window;
        size_changed_ = true;
    }
    // At most one mark is outstanding, so an answer can only belong to the position in mark_end_.
    if (received.marks > 0 && mark_end_) {
        read_up_to_ = *mark_end_;
        mark_end_.reset();
    }
    owed_ += received.replies;
    // Replies go now as far as the socket takes them, the rest before the next write.
    std::string_view none;
    send_some(none);
    // Decoding yields at most one data byte for each byte received, so the result fits in the
    // buffer. Bytes that were all commands give 0, the same as nothing waiting.
    std::copy(received.data.begin(), received.data.end(), buffer);
    return static_cast<int>(received.data.size());
}

std::string SocketLink::wire(std::string_view bytes) const {
    // The leftover 0xFF must come before owed_, or the caller would pair the first 0xFF with a
    // command's IAC and read the command as text.
    std::string out = half_iac_ ? "\xff" + owed_ : owed_;
    bytes = bytes.substr(0, chunk);
    if (telnet_) {
        Telnet::send(bytes, out);
    } else {
        out += bytes;
    }
    return out;
}

// Must walk the bytes in the order wire laid them out. Over telnet, 'A' and 0xFF make three wire
// bytes; if two are sent, both leave `bytes` and half_iac_ keeps the last 0xFF for the next send.
void SocketLink::consume(std::size_t sent, std::string_view& bytes) {
    taken_ += sent;
    if (half_iac_ && sent > 0) {
        half_iac_ = false;
        --sent;
    }
    const std::size_t owed = std::min(sent, owed_.size());
    owed_.erase(0, owed);
    sent -= owed;
    while (sent > 0 && !bytes.empty()) {
        const bool doubled = telnet_ && static_cast<unsigned char>(bytes.front()) == 0xFF;
        half_iac_ = doubled && sent == 1;
        sent -= doubled && sent > 1 ? 2 : 1;
        bytes.remove_prefix(1);
    }
}

ssize_t SocketLink::send_some(std::string_view& bytes, bool more_follows) {
    const std::string out = wire(bytes);
    if (out.empty()) return 0;
    const int more = more_follows ? MSG_MORE : 0;
    const ssize_t n = ::send(fd_, out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL | more);
    if (n > 0) consume(static_cast<std::size_t>(n), bytes);
    return n;
}

Link::WriteResult SocketLink::write_all(std::string_view& bytes, int interrupt_fd, int timeout_ms) {
    while (!bytes.empty() || !owed_.empty() || half_iac_) {
        // A timing mark to follow goes in the same segment as the last bytes,
        // not once the caller has acknowledged them (Nagle's rule).
        const ssize_t n = send_some(bytes, mark_next_write_ && !mark_end_ && bytes.size() <= chunk);
        if (n > 0 || (n < 0 && errno == EINTR)) continue;
        if (n < 0 && hung_up(errno)) return WriteResult::gone;
        if (const std::optional<WriteResult> stop = wait_for_room(interrupt_fd, timeout_ms)) return *stop;
    }
    if (mark_next_write_) send_mark();
    // Reached only when all is written; an interrupted write leaves the flag set for its retry.
    mark_next_write_ = false;
    return WriteResult::done;
}

void SocketLink::send_mark() {
    if (mark_end_) return;
    owed_ += telnet_->timing_mark();
    // The position counts what is still queued ahead of the mark's end: with 100 bytes taken, 3
    // owed and half a pair left, it is 104.
    mark_end_ = taken_ + owed_.size() + (half_iac_ ? 1 : 0);
    mark_sent_ = std::chrono::steady_clock::now();
    std::string_view none;
    send_some(none);
}

std::optional<int> SocketLink::unsent() {
    int queued = 0;
    if (::ioctl(fd_, SIOCOUTQ, &queued) != 0) return std::nullopt;
    if (!telnet_ || !marks_answered_) return queued;
    if (mark_end_ && std::chrono::steady_clock::now() - mark_sent_ > mark_wait_) {
        marks_answered_ = false;
        return queued;
    }
    mark_next_write_ = true;
    // What was taken and not yet marked gets its mark now.
    if (taken_ > read_up_to_) send_mark();
    const std::uint64_t unread = taken_ - read_up_to_;
    // The larger count wins: 803 unread against 300 queued gives 803. The cap keeps the 64-bit
    // difference within an int.
    return std::max(queued, static_cast<int>(std::min<std::uint64_t>(unread, 1 << 30)));
}

Link::WindowSize SocketLink::size() const {
    // Each dimension falls back by itself: a window of 0 rows and 132 columns with 24 fallback
    // rows gives 24 by 132.
    const int rows = window_.rows > 0 ? window_.rows : fallback_rows_ > 0 ? fallback_rows_ : console::screen_rows;
    return {rows, window_.columns > 0 ? window_.columns : console::screen_columns};
}

bool SocketLink::take_size_change() {
    const bool changed = size_changed_;
    size_changed_ = false;
    return changed;
}

}  // namespace host
