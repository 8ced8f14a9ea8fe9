#include "host/process/terminal_setup.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace host {
namespace {

constexpr int write_timeout_ms = 200;

// Filled outside handlers while `set_up` is clear.
std::atomic<bool> set_up{false};
static_assert(std::atomic<bool>::is_always_lock_free, "restore_terminal runs in signal handlers");
int tty_fd = -1;
// The terminal is a caller's socket, which has no modes.
bool over_socket = false;
termios found{};
termios raw{};
char restore_bytes_kept[512];
std::size_t restore_length = 0;

int milliseconds_since(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
}

// The descriptor is non-blocking: a terminal that does not read is waited
// for in poll, up to the time limit.
void write_restore_bytes() {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    std::size_t written = 0;
    while (written < restore_length) {
        const char* rest = restore_bytes_kept + written;
        const std::size_t length = restore_length - written;
        const ssize_t n = over_socket ? send(tty_fd, rest, length, MSG_DONTWAIT | MSG_NOSIGNAL)
                                      : write(tty_fd, rest, length);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) return;
        const int left = write_timeout_ms - milliseconds_since(start);
        if (left <= 0) return;
        pollfd fd{tty_fd, POLLOUT, 0};
        if (poll(&fd, 1, left) < 0 && errno != EINTR) return;
        if ((fd.revents & (POLLERR | POLLHUP)) != 0) return;
    }
}

runtime::OsResult take_terminal(int fd) {
    set_up = false;
    if (over_socket) {
        set_up = true;
        return {};
    }
    termios modes{};
    if (tcgetattr(fd, &modes) != 0) return {-1, errno};
    tty_fd = fd;
    found = modes;
    raw = modes;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | INPCK | ISTRIP);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Armed first: a signal between the two puts back what is still there.
    set_up = true;
    if (tcsetattr(fd, TCSANOW, &raw) == 0) return {};
    set_up = false;
    return {-1, errno};
}

// The terminal device behind `fd`, whichever name opened it.
std::optional<unsigned> terminal_device(int fd) {
    unsigned device = 0;
    if (ioctl(fd, TIOCGDEV, &device) != 0) return std::nullopt;
    return device;
}

}  // namespace

void keep_restore_bytes(std::string_view restore_bytes) {
    restore_length = std::min(restore_bytes.size(), sizeof restore_bytes_kept);
    std::copy_n(restore_bytes.data(), restore_length, restore_bytes_kept);
}

runtime::OsResult setup_terminal(int fd, std::string_view restore_bytes) {
    set_up = false;
    keep_restore_bytes(restore_bytes);
    over_socket = false;
    return take_terminal(fd);
}

runtime::OsResult setup_socket(int fd, std::string_view restore_bytes) {
    set_up = false;
    keep_restore_bytes(restore_bytes);
    over_socket = true;
    tty_fd = fd;
    set_up = true;
    return {};
}

unsigned input_modes_found() { return found.c_iflag; }

runtime::OsResult retake_terminal() {
    if (tty_fd < 0) return {-1, ENOTTY};
    return take_terminal(tty_fd);
}

bool is_terminal_set_up(int fd) {
    if (tty_fd < 0) return false;
    const std::optional<unsigned> device = terminal_device(fd);
    return device && device == terminal_device(tty_fd);
}

void reassert_raw() {
    if (set_up) tcsetattr(tty_fd, TCSANOW, &raw);
}

bool restore_terminal() {
    const int saved_errno = errno;
    const bool was_set_up = set_up.exchange(false);
    if (was_set_up) {
        write_restore_bytes();
        // TCSANOW: a drain could wait for ever on a terminal that does not read.
        if (!over_socket) tcsetattr(tty_fd, TCSANOW, &found);
    }
    errno = saved_errno;
    return was_set_up;
}

}  // namespace host
