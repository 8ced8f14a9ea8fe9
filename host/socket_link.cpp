#include "host/socket_link.h"

#include <cerrno>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "console/screen_types.h"
#include "host/terminal_setup.h"

namespace host {
namespace {

constexpr int read_size = 4096;
// The most bytes put on the wire at once.
constexpr std::size_t chunk = 4096;

bool hung_up(int error) { return error != EAGAIN && error != EWOULDBLOCK && error != EINTR; }

}  // namespace

SocketLink::SocketLink(int fd, bool telnet, int fallback_rows) : fd_(fd), fallback_rows_(fallback_rows) {
    if (telnet) telnet_.emplace();
}

runtime::OsResult SocketLink::set_up(std::string_view restore_bytes) {
    if (telnet_) owed_ += telnet_->opening();
    std::string_view none;
    send_some(none);
    return setup_socket(fd_, restore_bytes);
}

void SocketLink::give_back() { restore_terminal(); }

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
    if (received.window && !(*received.window == window_)) {
        window_ = *received.window;
        size_changed_ = true;
    }
    owed_ += received.replies;
    // Replies go now as far as the socket takes them, the rest before the next write.
    std::string_view none;
    send_some(none);
    std::copy(received.data.begin(), received.data.end(), buffer);
    return static_cast<int>(received.data.size());
}

std::string SocketLink::wire(std::string_view bytes) const {
    std::string out = half_iac_ ? "\xff" + owed_ : owed_;
    bytes = bytes.substr(0, chunk);
    if (telnet_) {
        Telnet::send(bytes, out);
    } else {
        out += bytes;
    }
    return out;
}

void SocketLink::consume(std::size_t sent, std::string_view& bytes) {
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

ssize_t SocketLink::send_some(std::string_view& bytes) {
    const std::string out = wire(bytes);
    if (out.empty()) return 0;
    const ssize_t n = ::send(fd_, out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) consume(static_cast<std::size_t>(n), bytes);
    return n;
}

Link::WriteResult SocketLink::write_all(std::string_view& bytes, int interrupt_fd, int timeout_ms) {
    while (!bytes.empty() || !owed_.empty() || half_iac_) {
        const ssize_t n = send_some(bytes);
        if (n > 0 || (n < 0 && errno == EINTR)) continue;
        if (n < 0 && hung_up(errno)) return WriteResult::gone;
        if (const std::optional<WriteResult> stop = wait_for_room(interrupt_fd, timeout_ms)) return *stop;
    }
    return WriteResult::done;
}

std::optional<int> SocketLink::unsent() const {
    int count = 0;
    if (::ioctl(fd_, SIOCOUTQ, &count) != 0) return std::nullopt;
    return count;
}

Link::WindowSize SocketLink::size() const {
    const int rows = window_.rows > 0 ? window_.rows : fallback_rows_ > 0 ? fallback_rows_ : console::screen_rows;
    return {rows, window_.columns > 0 ? window_.columns : console::screen_columns};
}

bool SocketLink::take_size_change() {
    const bool changed = size_changed_;
    size_changed_ = false;
    return changed;
}

}  // namespace host
