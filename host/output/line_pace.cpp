/*
 * Judges whether a title frame may go out now, by the rule chosen when the pace was made. wrote()
 * leaves behind the frame size or the time that frame_may_go() then compares with.
 */
#include "host/output/line_pace.h"

#include <algorithm>

namespace host {

LinePace LinePace::by_unsent() {
    LinePace pace;
    pace.rule_ = Rule::unsent;
    return pace;
}

namespace {

// The rates from which frames go at the terminal's own pace.
constexpr long long fast_line = 19200;

}  // namespace

// The rate must be above 0, since wrote() divides by it.
LinePace LinePace::by_rate(long long bits_per_second) {
    LinePace pace;
    pace.rule_ = Rule::rate;
    pace.bytes_per_second_ = static_cast<double>(bits_per_second) / 10.0;
    return pace;
}

LinePace LinePace::for_door(bool socket, long long line_rate) {
    if (socket) return by_unsent();
    return line_rate > 0 && line_rate < fast_line ? by_rate(line_rate) : LinePace();
}

bool LinePace::frame_may_go(std::optional<int> unsent, Clock::time_point now) const {
    switch (rule_) {
    case Rule::none:
        return true;
    case Rule::unsent:
        return !unsent || *unsent <= static_cast<int>(last_frame_);
    case Rule::rate:
        return now >= line_free_;
    }
    return true;
}

void LinePace::wrote(std::size_t bytes, bool frame, Clock::time_point now) {
    if (frame) last_frame_ = bytes;
    if (rule_ != Rule::rate) return;
    const auto takes = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(bytes) / bytes_per_second_));
    // Writes queue up: at 2400 bits a second 240 bytes take one second, and 240 more at once make
    // it two. After an idle spell the count starts from `now`.
    line_free_ = std::max(line_free_, now) + takes;
}

}  // namespace host
