#include "host/link/tty_link.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "console/screen_types.h"
#include "host/process/signals.h"
#include "host/process/terminal_setup.h"

namespace host {

namespace {

constexpr int open_flags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
// The device numbers of the pseudo-terminals' terminal sides: Linux's
// UNIX98_PTY_SLAVE_MAJOR and the seven after it.
constexpr unsigned pty_first_major = 136;
constexpr unsigned pty_last_major = 143;

// Asked of the terminal behind the descriptor, which /dev/tty is not.
bool is_pseudo_terminal(int fd) {
    unsigned device = 0;
    if (::ioctl(fd, TIOCGDEV, &device) != 0) return false;
    const unsigned device_major = major(device);
    return device_major >= pty_first_major && device_major <= pty_last_major;
}

// The terminal's descriptor, -1 for none, or the error that kept it from opening.
struct Opened {
    int fd = -1;
    int error = 0;
};

Opened open_terminal() {
    const int fd = ::open("/dev/tty", open_flags);
    if (fd >= 0) return {fd, 0};
    // Without descriptors left there may well be a terminal.
    if (errno == EMFILE || errno == ENFILE) return {-1, errno};
    // No /dev/tty (no controlling terminal, a /dev of its own, refused): a
    // standard stream that is a terminal, opened afresh so that its own
    // descriptor's flags stay as they are.
    for (const int standard : {0, 1, 2}) {
        if (::isatty(standard) != 1) continue;
        const int own = ::open(("/proc/self/fd/" + std::to_string(standard)).c_str(), open_flags);
        return {own, own < 0 ? errno : 0};
    }
    return {};
}

}  // namespace

TtyLink::Opening TtyLink::open(int fallback_rows) {
    const Opened opened = open_terminal();
    if (opened.fd < 0) return {nullptr, opened.error};
    return {std::unique_ptr<TtyLink>(new TtyLink(opened.fd, fallback_rows)), 0};
}

TtyLink::TtyLink(int fd, int fallback_rows)
    : fd_(fd), fallback_rows_(fallback_rows), pseudo_(is_pseudo_terminal(fd)) {}

TtyLink::~TtyLink() { ::close(fd_); }

int TtyLink::read_some(char* buffer, int size) {
    const ssize_t got = ::read(fd_, buffer, static_cast<std::size_t>(size));
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    if (got <= 0) return -1;
    const int n = static_cast<int>(got);
    for (int i = 0; i < n && typed_before_ > 0; ++i, --typed_before_) {
        if (buffer[i] == '\n' && lf_was_cr_) {
            buffer[i] = '\r';
        } else if (buffer[i] == '\r' && cr_was_lf_) {
            buffer[i] = '\n';
        }
    }
    return n;
}

Link::WriteResult TtyLink::write_all(std::string_view& bytes, int interrupt_fd, int timeout_ms) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return WriteResult::gone;
        if (const std::optional<WriteResult> stop = wait_for_room(interrupt_fd, timeout_ms)) return *stop;
    }
    return WriteResult::done;
}

std::optional<int> TtyLink::unsent() {
    int count = 0;
    if (pseudo_ || ::ioctl(fd_, TIOCOUTQ, &count) != 0) return std::nullopt;
    return count;
}

Link::WindowSize TtyLink::size() const {
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0) ws = {};
    if (fallback_rows_ > 0 && (ws.ws_row == 0 || ws.ws_col == 0)) return {fallback_rows_, console::screen_columns};
    return {ws.ws_row, ws.ws_col};
}

runtime::OsResult TtyLink::set_up(std::string_view restore_bytes) {
    const runtime::OsResult set = setup_terminal(fd_, restore_bytes);
    if (set.failed()) return set;
    int waiting = 0;
    typed_before_ = ::ioctl(fd_, FIONREAD, &waiting) == 0 ? waiting : 0;
    const tcflag_t found = input_modes_found();
    lf_was_cr_ = (found & ICRNL) != 0 && (found & IGNCR) == 0;
    cr_was_lf_ = (found & INLCR) != 0;
    return set;
}

void TtyLink::give_back() { signals::give_back_terminal(); }

void TtyLink::take_again() { retake_terminal(); }

void TtyLink::set_up_again() { reassert_raw(); }

}  // namespace host
