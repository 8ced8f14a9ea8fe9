/*
 * Merges the link's input, signals and deadlines into one wait built around poll. Bytes read go
 * through the decoder into the key queue, where an interrupt signal also lands as a key; other
 * events go to the owner's callbacks. Each pass of the wait handles what is already pending before
 * it polls, then looks again at what the poll brought. A loop given a link needs a decoder too,
 * since reading uses it unchecked.
 */
#include "host/link/event_loop.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>

namespace host {
namespace {

// One read takes what a paste or a burst of keys brings at once.
constexpr int read_size = 4096;

int timeout_ms(EventLoop::Deadline until) {
    // Both extremes are answered before the subtraction, which min() would overflow; -1 makes poll
    // wait without limit.
    if (until == EventLoop::Deadline::max()) return -1;
    if (until == EventLoop::Deadline::min()) return 0;
    // Rounding up keeps poll from returning just short of the deadline: 0.3 ms left becomes 1,
    // where 0 would make the wait spin.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - EventLoop::Clock::now());
    // A deadline more than a day off is cut to a day here; wait then finds it has not passed and
    // polls again.
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 24 * 3600 * 1000));
}

}  // namespace

EventLoop::EventLoop(Link* link, KeyDecoder* decoder, std::chrono::milliseconds escape_delay, Events& events)
    : link_(link),
      decoder_(decoder),
      escape_delay_(escape_delay),
      events_(events),
      signal_pipe_(signals::pipe_fd()) {}

std::optional<console::KeyEvent> EventLoop::take_key() {
    check_escape();
    if (keys_.empty()) return std::nullopt;
    const console::KeyEvent key = keys_.front();
    keys_.pop_front();
    return key;
}

void EventLoop::drop_keys() {
    // One read takes at most read_size bytes, so polling without delay goes on until a pass brings
    // nothing from the link.
    do keys_.clear();
    while (poll_once(Clock::now(), -1).link_read);
    keys_.clear();
}

EventLoop::Woken EventLoop::wait(Deadline deadline, int input, bool for_keys) {
    for (;;) {
        if (events_left_) act_on_signals();
        check_escape();
        if (for_keys && !keys_.empty()) return Woken::key;
        const Deadline due = events_.due();
        if (due != Deadline::max() && due <= Clock::now()) {
            // The owner must move its deadline on or clear it here, or the loop would come
            // straight back without ever polling.
            events_.on_due();
            continue;
        }
        Deadline until = std::min(deadline, due);
        // A lone Esc sends nothing more, so the poll has to end when the escape delay does for the
        // key to be delivered.
        if (decoder_ != nullptr && decoder_->has_partial()) until = std::min(until, last_byte_ + escape_delay_);
        const Ready ready = poll_once(until, input);
        if (ready.signal_pipe) act_on_signals();
        check_escape();
        if (for_keys && !keys_.empty()) return Woken::key;
        if (ready.input) return Woken::input;
        // The deadline is tested last, so a key or input that arrives just as it passes is still
        // reported.
        if (deadline != Deadline::max() && Clock::now() >= deadline) return Woken::deadline;
    }
}

EventLoop::Ready EventLoop::poll_once(Deadline until, int input) {
    pollfd fds[3];
    nfds_t count = 0;
    const auto add = [&](int fd) {
        if (fd < 0) return -1;
        fds[count] = {fd, POLLIN, 0};
        return static_cast<int>(count++);
    };
    const int link_at = add(link_ != nullptr ? link_->fd() : -1);
    const int pipe_at = add(signal_pipe_);
    const int input_at = add(input);
    const int polled = ::poll(fds, count, timeout_ms(until));
    looks_since_poll_ = 0;
    if (polled < 0 && errno == EINTR) return {false, false, pipe_at >= 0};
    if (polled <= 0) return {};
    // At its end or in error a descriptor is readable too: the read tells.
    const auto ready = [&](int at) { return at >= 0 && fds[at].revents != 0; };
    return {ready(link_at) && read_link(), ready(input_at), ready(pipe_at)};
}

bool EventLoop::read_link() {
    char buffer[read_size];
    const int n = link_->read_some(buffer, read_size);
    // Asked before the byte count is looked at, so a size change is passed on even when the read
    // brought no keys.
    if (link_->take_size_change()) events_.resized();
    if (n < 0) events_.signal(SIGHUP);
    if (n <= 0) return false;
    decoder_->feed(std::string_view(buffer, static_cast<std::size_t>(n)), keys_);
    // The escape delay runs from the last byte of a key begun.
    if (decoder_->has_partial()) last_byte_ = Clock::now();
    return true;
}

void EventLoop::check_escape() {
    if (decoder_ != nullptr && decoder_->has_partial() && Clock::now() - last_byte_ >= escape_delay_) {
        // The timeout may add keys to the queue, which is why take_key and wait call this before
        // they look there.
        decoder_->timeout(keys_);
        // A reply begun waits a few more delays for its end.
        if (decoder_->has_partial()) last_byte_ = Clock::now();
    }
}

void EventLoop::act_on_signals() {
    events_left_ = false;
    signals::deliver(*this);
}

void EventLoop::act_on_endings() {
    signals::deliver(*this, signals::Deliver::endings);
    // The next wait must look at the signals unprompted, as the emptied pipe will not wake its
    // poll for them.
    events_left_ = true;
}

void EventLoop::relayed(int sig) {
    if (sig == SIGINT) {
        keys_.push_back(console::ctrl_break_key);
    } else if (sig == SIGWINCH) {
        events_.resized();
    } else {
        events_.signal(sig);
    }
}

}  // namespace host
