#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace host {

// The door's two limits on a caller's run: so long without a key, and the
// time the board has left the caller. Before either ends the run the caller
// is warned, 60 seconds ahead (half the limit when it is under 2 minutes);
// the next key clears the warning. Only times: the clock is the caller's.
class DoorLimits {
public:
    using Clock = std::chrono::steady_clock;
    using Time = Clock::time_point;
    using Seconds = std::chrono::seconds;

    // Zero: no such limit.
    struct Settings {
        Seconds idle{0};
        Seconds time_left{0};
    };
    enum class Limit { idle, time_left };

    // The run started at `start`, which counts as its last key.
    DoorLimits(const Settings& settings, Time start);

    // The next time something is due: a warning or a limit's end; never
    // (Time::max) without limits.
    Time due() const;

    // What is due at `now`, the earliest first: a warning to show (its
    // words), or the limit that ends the run. Nothing while nothing is.
    struct Step {
        std::optional<std::string> warning;
        std::optional<Limit> ended;
    };
    Step step(Time now);

    // A key at `now`: the idle time starts again. Whether a warning was
    // showing, which the key clears.
    bool key(Time now);

    // The line standard error is told when `limit` ended the run.
    std::string ending_line(Limit limit) const;

private:
    Time idle_end() const { return last_key_ + settings_.idle; }
    Time time_end() const { return start_ + settings_.time_left; }
    std::string warning_text(Limit limit) const;

    Settings settings_;
    Time start_;
    Time last_key_;
    // The warning for this idle stretch, or for the time left, was given.
    bool idle_warned_ = false;
    bool time_warned_ = false;
    bool showing_ = false;
};

// How long before a limit of `limit` the caller is warned.
DoorLimits::Seconds warning_lead(DoorLimits::Seconds limit);

// A length of time in words: "5 minutes", "90 seconds", "1 second".
std::string in_words(DoorLimits::Seconds length);

}  // namespace host
