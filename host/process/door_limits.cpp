/*
 * Keeps the door's idle and session limits as plain arithmetic on the times it is given. The
 * caller waits until due, then calls step, which gives at most one warning or ending per call; key
 * restarts the idle stretch. The warned flags tie them together: step sets them, and due then
 * moves on from the warning to the limit's end.
 */
#include "host/process/door_limits.h"

#include <algorithm>
#include <utility>

namespace host {
namespace {

using Seconds = DoorLimits::Seconds;

std::string counted(long count, const char* unit) {
    return std::to_string(count) + ' ' + unit + (count == 1 ? "" : "s");
}

}  // namespace

// A limit of 90 seconds warns 45 ahead, one of 120 or more warns 60 ahead. The division is whole:
// 5 gives 2.
Seconds warning_lead(Seconds limit) { return limit < Seconds(120) ? limit / 2 : Seconds(60); }

std::string in_words(Seconds length) {
    const long seconds = static_cast<long>(length.count());
    // Minutes start at 120: 119 stays "119 seconds", 150 becomes "2 minutes 30 seconds".
    if (seconds < 120) return counted(seconds, "second");
    std::string words = counted(seconds / 60, "minute");
    if (seconds % 60 != 0) words += ' ' + counted(seconds % 60, "second");
    return words;
}

DoorLimits::DoorLimits(const Settings& settings, Time start)
    : settings_(settings), start_(start), last_key_(start) {}

DoorLimits::Time DoorLimits::due() const {
    Time due = Time::max();
    if (settings_.idle > Seconds(0)) {
        due = std::min(due, idle_end());
        // A warning already given must drop out, or due would stay in the past.
        if (!idle_warned_) due = std::min(due, idle_end() - warning_lead(settings_.idle));
    }
    if (settings_.time_left > Seconds(0)) {
        due = std::min(due, time_end());
        if (!time_warned_) due = std::min(due, time_end() - warning_lead(settings_.time_left));
    }
    return due;
}

DoorLimits::Step DoorLimits::step(Time now) {
    const bool idle = settings_.idle > Seconds(0);
    const bool timed = settings_.time_left > Seconds(0);
    const bool idle_over = idle && now >= idle_end();
    const bool time_over = timed && now >= time_end();
    if (idle_over || time_over) {
        // When both have run out, the earlier end is named; a tie goes to the time left.
        const bool idle_first = idle_over && (!time_over || idle_end() < time_end());
        return {std::nullopt, idle_first ? Limit::idle : Limit::time_left};
    }
    // If both warnings are due, this one goes first and the idle one waits for the next step.
    if (timed && !time_warned_ && now >= time_end() - warning_lead(settings_.time_left)) {
        time_warned_ = true;
        showing_ = true;
        return {warning_text(Limit::time_left), std::nullopt};
    }
    if (idle && !idle_warned_ && now >= idle_end() - warning_lead(settings_.idle)) {
        idle_warned_ = true;
        showing_ = true;
        return {warning_text(Limit::idle), std::nullopt};
    }
    return {};
}

bool DoorLimits::key(Time now) {
    last_key_ = now;
    // Only the idle warning can come again; the one for the time left is given once a run.
    idle_warned_ = false;
    return std::exchange(showing_, false);
}

std::string DoorLimits::warning_text(Limit limit) const {
    if (limit == Limit::time_left) {
        return "Your time on the board is nearly up: this door closes in " +
               in_words(warning_lead(settings_.time_left)) + '.';
    }
    // With an idle limit of 300 seconds: "No key for 4 minutes: this door closes in 60 seconds."
    const Seconds lead = warning_lead(settings_.idle);
    return "No key for " + in_words(settings_.idle - lead) + ": this door closes in " + in_words(lead) +
           ". Press a key to stay.";
}

std::string DoorLimits::ending_line(Limit limit) const {
    if (limit == Limit::time_left) {
        return "apply: door closed: the caller's time left (" + in_words(settings_.time_left) + ") ran out";
    }
    return "apply: door closed: no key for " + in_words(settings_.idle);
}

}  // namespace host
