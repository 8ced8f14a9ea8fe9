#include "host/tty.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>


namespace host {

namespace {

constexpr int open_flags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

}  // namespace

Tty::Tty() { open_terminal(); }

void Tty::open_terminal() {
    fd_ = ::open("/dev/tty", open_flags);
    if (fd_ >= 0) return;
    // Without descriptors left there may well be a terminal.
    if (errno == EMFILE || errno == ENFILE) {
        open_error_ = errno;
        return;
    }
    // No /dev/tty (no controlling terminal, a /dev of its own, refused): a
    // standard stream that is a terminal, opened afresh so that its own
    // descriptor's flags stay as they are.
    for (const int standard : {0, 1, 2}) {
        if (::isatty(standard) != 1) continue;
        fd_ = ::open(("/proc/self/fd/" + std::to_string(standard)).c_str(), open_flags);
        if (fd_ < 0) open_error_ = errno;
        return;
    }
}

Tty::~Tty() {
    if (fd_ >= 0) ::close(fd_);
}

Tty::WriteResult Tty::write_all(std::string_view& bytes, int interrupt_fd, int timeout_ms) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return WriteResult::gone;
        pollfd fds[2] = {{fd_, POLLOUT, 0}, {interrupt_fd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout_ms);
        if (ready < 0 && errno != EINTR) return WriteResult::gone;
        if (ready == 0) return WriteResult::interrupted;
        if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) return WriteResult::gone;
        if ((fds[1].revents & POLLIN) != 0) return WriteResult::interrupted;
    }
    return WriteResult::done;
}

int Tty::read_some(char* buffer, int size) {
    const ssize_t n = ::read(fd_, buffer, static_cast<std::size_t>(size));
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    return -1;
}

void Tty::size(int& rows, int& columns) const {
    winsize ws{};
    if (fd_ >= 0 && ioctl(fd_, TIOCGWINSZ, &ws) == 0) {
        rows = ws.ws_row;
        columns = ws.ws_col;
    } else {
        rows = 0;
        columns = 0;
    }
}

}  // namespace host
