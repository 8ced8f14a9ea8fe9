#include "host/tty_terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>

#include "host/escape_delay.h"
#include "host/signals.h"
#include "host/terminal_setup.h"

namespace host {
namespace {

using std::chrono::steady_clock;

constexpr auto refresh = std::chrono::microseconds(16667);
const auto escape_timeout = escape_delay();
// How long the hand-back may wait for a terminal that does not read.
constexpr int release_timeout_ms = 200;

struct Size {
    int rows;
    int columns;
};

// An unknown size counts as the full 80 x 25.
Size size_of(const Tty& tty) {
    int rows = 0;
    int columns = 0;
    tty.size(rows, columns);
    if (rows <= 0 || columns <= 0) return {console::screen_rows, console::screen_columns};
    return {rows, columns};
}

// The bytes `fd` holds for reading now; 0 where it cannot tell.
int bytes_ready(int fd) {
    int count = 0;
    return ::ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

int milliseconds_until(steady_clock::time_point when) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - steady_clock::now());
    return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
}

}  // namespace

TtyTerminal::Opening TtyTerminal::open() {
    auto tty = std::make_unique<Tty>();
    if (tty->fd() < 0) {
        // Without descriptors left there may well be a terminal.
        if (tty->open_error() == EMFILE || tty->open_error() == ENFILE) return {nullptr, tty->open_error()};
        return {};
    }
    // What gives the terminal back at every ending comes before the terminal is touched.
    if (!signals::take_over()) return {nullptr, errno};
    std::unique_ptr<TtyTerminal> terminal(new TtyTerminal(std::move(tty)));
    if (!setup_terminal(terminal->tty_->fd(), terminal->renderer_.restore_bytes())) return {nullptr, errno};
    signals::set_deferred(true);
    return {std::move(terminal), 0};
}

TtyTerminal::TtyTerminal(std::unique_ptr<Tty> tty)
    : tty_(std::move(tty)),
      caps_(load_terminal_caps(tty_->fd())),
      renderer_(caps_, size_of(*tty_).rows, size_of(*tty_).columns),
      decoder_(caps_.keys, caps_.charset == Charset::utf8) {}

TtyTerminal::~TtyTerminal() {
    restore_terminal();
    signals::set_deferred(false);
}

void TtyTerminal::present(const console::Frame& frame, console::Moment moment) {
    if (released_) return;
    std::optional<Pacer::Draw> draw;
    if (moment == console::Moment::standing) {
        pacer_.stand(frame);
    } else {
        draw = pacer_.pass(frame, [this] { return keys_waiting(); });
        if (!draw) return;
    }
    take_signals();
    act_on_signals();
    this->draw(draw ? draw->frame : frame);
    if (draw && draw->hold) wait_refresh();
}

bool TtyTerminal::keys_waiting() {
    pollfd fd{tty_->fd(), POLLIN, 0};
    return !keys_.empty() || ::poll(&fd, 1, 0) > 0;
}

// One key at a time: those not yet handed over are what is waiting.
void TtyTerminal::collect_keys(std::deque<console::KeyEvent>& queue, bool wait) {
    if (released_) return;
    if (keys_.empty()) pump(0);
    while (wait && keys_.empty()) {
        pump(decoder_.has_partial() ? milliseconds_until(last_byte_ + escape_timeout) : -1);
    }
    if (keys_.empty()) return;
    queue.push_back(keys_.front());
    keys_.pop_front();
    pacer_.key_taken();
}

bool TtyTerminal::readable(int fd, bool wait) {
    bool waited = false;
    for (;;) {
        pollfd other{fd, POLLIN, 0};
        if (::poll(&other, 1, 0) != 0) {
            // Bytes there before the console looked, or more than one come at
            // once, were typed ahead.
            pacer_.standard_input_ready(!waited || bytes_ready(fd) > 1);
            return true;
        }
        if (!wait) return false;
        if (released_) return true;
        waited = true;
        pump(decoder_.has_partial() ? milliseconds_until(last_byte_ + escape_timeout) : -1, fd);
    }
}

void TtyTerminal::bell() {
    if (!released_) write(caps_.bel);
}

void TtyTerminal::release(const console::Frame& frame) {
    if (released_) return;
    take_signals();
    last_ = frame;
    drawn_ = true;
    hand_back();
    signals::set_deferred(false);
    released_ = true;
}

void TtyTerminal::hand_back() {
    if (drawn_) {
        const std::string bytes = renderer_.release(last_);
        std::string_view rest(bytes);
        tty_->write_all(rest, -1, release_timeout_ms);
    }
    restore_terminal();
}

void TtyTerminal::draw(const console::Frame& frame) {
    last_ = frame;
    drawn_ = true;
    write(renderer_.render(frame));
    last_draw_ = steady_clock::now();
}

void TtyTerminal::write(std::string_view bytes) {
    while (!bytes.empty()) {
        switch (tty_->write_all(bytes, signals::pipe_fd())) {
        case Tty::WriteResult::done:
            return;
        case Tty::WriteResult::gone:
            end_run(SIGHUP);
        case Tty::WriteResult::interrupted:
            take_signals();
            break;
        }
    }
}

void TtyTerminal::wait_refresh() {
    const auto until = last_draw_ + refresh;
    while (steady_clock::now() < until) {
        pollfd fds[2] = {{signals::pipe_fd(), POLLIN, 0}, {tty_->fd(), POLLIN, 0}};
        if (::poll(fds, 2, milliseconds_until(until)) > 0) {
            // A key typed ends the hold: keys are never kept waiting for it.
            if (fds[1].revents != 0) return;
            take_signals();
            act_on_signals();
        }
    }
}

void TtyTerminal::pump(int timeout_ms, int also) {
    pollfd fds[3] = {{tty_->fd(), POLLIN, 0}, {signals::pipe_fd(), POLLIN, 0}, {also, POLLIN, 0}};
    if (::poll(fds, also < 0 ? 2 : 3, timeout_ms) > 0) {
        if ((fds[1].revents & POLLIN) != 0) {
            take_signals();
            act_on_signals();
        }
        if (fds[0].revents != 0) read_keys();
    }
    check_escape_timeout();
}

void TtyTerminal::read_keys() {
    char buffer[256];
    for (;;) {
        const int n = tty_->read_some(buffer, sizeof buffer);
        if (n < 0) end_run(SIGHUP);
        if (n == 0) return;
        decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), keys_);
        last_byte_ = steady_clock::now();
    }
}

void TtyTerminal::check_escape_timeout() {
    if (decoder_.has_partial() && steady_clock::now() - last_byte_ >= escape_timeout) decoder_.timeout(keys_);
}

void TtyTerminal::take_signals() {
    for (const int sig : signals::take_pending()) {
        if (!signals::is_event(sig)) end_run(sig);
        signals_.push_back(sig);
    }
}

void TtyTerminal::act_on_signals() {
    std::vector<int> pending;
    pending.swap(signals_);
    for (const int sig : pending) {
        switch (sig) {
        case SIGINT:
            // Ctrl-Break.
            keys_.push_back({0, 0});
            break;
        case SIGWINCH:
            resize();
            break;
        case SIGTSTP:
            suspend();
            break;
        case SIGCONT:
            resume();
            break;
        }
    }
}

void TtyTerminal::resize() {
    const Size size = size_of(*tty_);
    renderer_.resize(size.rows, size.columns);
    if (drawn_) draw(last_);
}

void TtyTerminal::suspend() {
    hand_back();
    signals::stop_process();
    retake_terminal();
    take_signals();
    std::erase(signals_, SIGCONT);
    const Size size = size_of(*tty_);
    renderer_.resize(size.rows, size.columns);
    if (drawn_) draw(last_);
}

void TtyTerminal::resume() {
    reassert_raw();
    const Size size = size_of(*tty_);
    renderer_.resize(size.rows, size.columns);
    renderer_.invalidate();
    if (drawn_) draw(last_);
}

void TtyTerminal::end_run(int sig) {
    hand_back();
    released_ = true;
    signals::end_by(sig);
}

}  // namespace host
