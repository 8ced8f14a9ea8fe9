#include "host/tty.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace host {

Tty::Tty() { fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }

Tty::~Tty() {
    restore();
    if (fd_ >= 0) ::close(fd_);
}

void Tty::enter_raw() {
    if (fd_ < 0 || raw_ || tcgetattr(fd_, &found_) != 0) return;
    termios& raw = raw_modes_;
    raw = found_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | INPCK | ISTRIP);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd_, TCSANOW, &raw) == 0) raw_ = true;
}

void Tty::reapply_raw() {
    if (raw_) tcsetattr(fd_, TCSANOW, &raw_modes_);
}

void Tty::restore() {
    if (fd_ < 0 || !raw_) return;
    // TCSANOW: a drain could wait for ever on a terminal that does not read.
    tcsetattr(fd_, TCSANOW, &found_);
    raw_ = false;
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
