#include "host/event_loop.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>

#include "host/signals.h"

namespace host {
namespace {

// One read takes what a paste or a burst of keys brings at once.
constexpr int read_size = 4096;

int timeout_ms(EventLoop::Deadline until) {
    if (until == EventLoop::Deadline::max()) return -1;
    if (until == EventLoop::Deadline::min()) return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - EventLoop::Clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 24 * 3600 * 1000));
}

}  // namespace

EventLoop::EventLoop(Tty* tty, KeyDecoder* decoder, std::chrono::milliseconds escape_delay, Events& events)
    : tty_(tty), decoder_(decoder), escape_delay_(escape_delay), events_(events) {}

void EventLoop::typed_before_setup(int count, bool lf_was_cr, bool cr_was_lf) {
    typed_before_ = count;
    lf_was_cr_ = lf_was_cr;
    cr_was_lf_ = cr_was_lf;
}

std::optional<console::KeyEvent> EventLoop::take_key() {
    check_escape();
    if (keys_.empty()) return std::nullopt;
    const console::KeyEvent key = keys_.front();
    keys_.pop_front();
    return key;
}

void EventLoop::drop_keys() {
    do keys_.clear();
    while (poll_once(Clock::now(), -1).terminal_read);
    keys_.clear();
}

EventLoop::Woken EventLoop::wait(Deadline deadline, int input, bool for_keys) {
    for (;;) {
        act_on_signals();
        check_escape();
        if (for_keys && !keys_.empty()) return Woken::key;
        const Deadline due = events_.due();
        if (due != Deadline::max() && due <= Clock::now()) {
            events_.on_due();
            continue;
        }
        Deadline until = std::min(deadline, due);
        if (decoder_ != nullptr && decoder_->has_partial()) until = std::min(until, last_byte_ + escape_delay_);
        const Ready ready = poll_once(until, input);
        act_on_signals();
        check_escape();
        if (for_keys && !keys_.empty()) return Woken::key;
        if (ready.input) return Woken::input;
        if (deadline != Deadline::max() && Clock::now() >= deadline) return Woken::deadline;
    }
}

EventLoop::Ready EventLoop::poll_once(Deadline until, int input) {
    pollfd fds[3];
    nfds_t count = 0;
    const int tty_at = tty_ != nullptr ? static_cast<int>(count++) : -1;
    if (tty_at >= 0) fds[tty_at] = {tty_->fd(), POLLIN, 0};
    const int pipe_at = signals::pipe_fd() >= 0 ? static_cast<int>(count++) : -1;
    if (pipe_at >= 0) fds[pipe_at] = {signals::pipe_fd(), POLLIN, 0};
    const int input_at = input >= 0 ? static_cast<int>(count++) : -1;
    if (input_at >= 0) fds[input_at] = {input, POLLIN, 0};
    Ready ready;
    const int n = ::poll(fds, count, timeout_ms(until));
    looks_since_poll_ = 0;
    if (n <= 0) return ready;
    if (pipe_at >= 0 && (fds[pipe_at].revents & POLLIN) != 0) take_signals();
    if (tty_at >= 0 && fds[tty_at].revents != 0) ready.terminal_read = read_terminal();
    // At its end or in error the input is readable too: the read tells.
    ready.input = input_at >= 0 && fds[input_at].revents != 0;
    return ready;
}

bool EventLoop::read_terminal() {
    char buffer[read_size];
    const int n = tty_->read_some(buffer, read_size);
    if (n < 0) events_.signal(SIGHUP);
    if (n <= 0) return false;
    // Bytes typed before the set-up went through the modes found.
    for (int i = 0; i < n && typed_before_ > 0; ++i, --typed_before_) {
        if (buffer[i] == '\n' && lf_was_cr_) {
            buffer[i] = '\r';
        } else if (buffer[i] == '\r' && cr_was_lf_) {
            buffer[i] = '\n';
        }
    }
    decoder_->feed(std::string_view(buffer, static_cast<std::size_t>(n)), keys_);
    // The escape delay runs from the last byte of a key begun.
    if (decoder_->has_partial()) last_byte_ = Clock::now();
    return true;
}

void EventLoop::check_escape() {
    if (decoder_ != nullptr && decoder_->has_partial() && Clock::now() - last_byte_ >= escape_delay_) {
        decoder_->timeout(keys_);
        // A reply begun waits a few more delays for its end.
        if (decoder_->has_partial()) last_byte_ = Clock::now();
    }
}

void EventLoop::take_signals() {
    for (const int sig : signals::take_pending()) {
        if (sig == SIGINT) {
            keys_.push_back(console::ctrl_break_key);
        } else if (signals::is_event(sig)) {
            signals_.push_back(sig);
        } else {
            events_.signal(sig);
        }
    }
}

void EventLoop::act_on_signals() {
    while (!signals_.empty()) {
        const int sig = signals_.front();
        signals_.erase(signals_.begin());
        events_.signal(sig);
    }
}

void EventLoop::forget(int sig) { std::erase(signals_, sig); }

}  // namespace host
