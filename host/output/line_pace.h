#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace host {

// Whether the title's next frame may go to a slow line now, so that a
// backlog of frames never stands between a key and the prompt it brings.
// Over a socket the frame waits while the bytes the caller has not taken
// (host::SocketLink::unsent) are more than the last frame; on a door's pty,
// whose backlog sits out of sight in the board, while what was written lies
// beyond the line's rate. Only the title's frames, held for a refresh each,
// are kept back: what the console stands in (the form, the echo) always goes.
class LinePace {
public:
    using Clock = std::chrono::steady_clock;

    // The terminal's own pace: nothing kept back.
    LinePace() = default;
    // A socket's: by its unsent bytes.
    static LinePace by_unsent();
    // A line of `bits_per_second` (ten bits a byte, as a modem sends them).
    static LinePace by_rate(long long bits_per_second);
    // A door's: by the unsent bytes over a socket; on a terminal, by the
    // drop file's `line_rate` (bits per second, 0 for none) when it is below
    // 19,200, which a modem line the board relays cannot keep up with;
    // otherwise the terminal's own.
    static LinePace for_door(bool socket, long long line_rate);

    // Whether a frame may be written at `now`, the link holding `unsent`
    // bytes unsent (none when it cannot tell).
    bool frame_may_go(std::optional<int> unsent, Clock::time_point now) const;
    // `bytes` were written at `now`; `frame`: a title's frame.
    void wrote(std::size_t bytes, bool frame, Clock::time_point now);

private:
    enum class Rule { none, unsent, rate };

    Rule rule_ = Rule::none;
    double bytes_per_second_ = 0;
    std::size_t last_frame_ = 0;
    // When the line will have sent what was written, by its rate.
    Clock::time_point line_free_{};
};

}  // namespace host
