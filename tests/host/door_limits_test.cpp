#include <gtest/gtest.h>

#include "host/process/door_limits.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using Limit = DoorLimits::Limit;

const DoorLimits::Time start = DoorLimits::Time() + 1000h;

// What a limit does on a clock the test turns.
struct Clocked {
    DoorLimits limits;
    explicit Clocked(DoorLimits::Settings settings) : limits(settings, start) {}
    DoorLimits::Step at(DoorLimits::Seconds after) { return limits.step(start + after); }
};

TEST(DoorLimitsTest, NothingIsDueWithoutLimits) {
    Clocked run({});
    EXPECT_EQ(run.limits.due(), DoorLimits::Time::max());
    const DoorLimits::Step step = run.at(100000h);
    EXPECT_FALSE(step.warning || step.ended);
}

// The default idle limit: a warning a minute ahead, with the bell's words,
// then the end; nothing in between.
TEST(DoorLimitsTest, AnIdleCallerIsWarnedAMinuteAheadThenTheRunEnds) {
    Clocked run({.idle = 300s});
    EXPECT_EQ(run.limits.due(), start + 240s);
    EXPECT_FALSE(run.at(239s).warning);
    EXPECT_EQ(run.at(240s).warning,
              "No key for 4 minutes: this door closes in 60 seconds. Press a key to stay.");
    EXPECT_EQ(run.limits.due(), start + 300s);
    const DoorLimits::Step quiet = run.at(299s);
    EXPECT_FALSE(quiet.warning || quiet.ended);
    EXPECT_EQ(run.at(300s).ended, Limit::idle);
    EXPECT_EQ(run.limits.ending_line(Limit::idle), "apply: door closed: no key for 5 minutes");
}

// A key clears the warning and starts the idle time again; a key before
// any warning clears nothing.
TEST(DoorLimitsTest, AKeyClearsTheWarningAndStartsTheIdleTimeAgain) {
    Clocked run({.idle = 300s});
    EXPECT_FALSE(run.limits.key(start + 100s));
    EXPECT_FALSE(run.at(300s).ended);
    EXPECT_TRUE(run.at(340s).warning);
    EXPECT_TRUE(run.limits.key(start + 350s));
    EXPECT_EQ(run.limits.due(), start + 590s);
    EXPECT_FALSE(run.at(400s).ended);
    EXPECT_TRUE(run.at(590s).warning);
    EXPECT_EQ(run.at(650s).ended, Limit::idle);
}

// The time left: 2 minutes warns at 1; a key clears the warning but buys no time.
TEST(DoorLimitsTest, TwoMinutesLeftWarnAtOneAndAKeyBuysNoTime) {
    Clocked run({.time_left = 120s});
    EXPECT_EQ(run.limits.due(), start + 60s);
    EXPECT_EQ(run.at(60s).warning, "Your time on the board is nearly up: this door closes in 60 seconds.");
    EXPECT_TRUE(run.limits.key(start + 70s));
    EXPECT_EQ(run.limits.due(), start + 120s);
    EXPECT_FALSE(run.at(100s).warning);
    EXPECT_EQ(run.at(120s).ended, Limit::time_left);
    EXPECT_EQ(run.limits.ending_line(Limit::time_left),
              "apply: door closed: the caller's time left (2 minutes) ran out");
}

// Under 2 minutes the warning comes half-way.
TEST(DoorLimitsTest, AShortLimitWarnsHalfWay) {
    struct Case {
        DoorLimits::Seconds limit;
        DoorLimits::Seconds lead;
        const char* warning;
    };
    for (const Case& c : {Case{4s, 2s, "No key for 2 seconds: this door closes in 2 seconds. Press a key to stay."},
                          Case{90s, 45s, "No key for 45 seconds: this door closes in 45 seconds. Press a key to stay."},
                          Case{119s, 59s, "No key for 60 seconds: this door closes in 59 seconds. Press a key to stay."},
                          Case{120s, 60s, "No key for 60 seconds: this door closes in 60 seconds. Press a key to stay."}}) {
        SCOPED_TRACE(c.limit.count());
        Clocked run({.idle = c.limit});
        EXPECT_EQ(warning_lead(c.limit), c.lead);
        EXPECT_EQ(run.limits.due(), start + c.limit - c.lead);
        EXPECT_EQ(run.at(c.limit - c.lead).warning, c.warning);
    }
}

// With both, the earlier end decides; each warning is given once.
TEST(DoorLimitsTest, TheEarlierOfTwoLimitsEndsTheRun) {
    Clocked run({.idle = 300s, .time_left = 200s});
    EXPECT_EQ(run.limits.due(), start + 140s);
    EXPECT_TRUE(run.at(140s).warning);
    EXPECT_FALSE(run.at(141s).warning);
    EXPECT_EQ(run.at(200s).ended, Limit::time_left);

    Clocked idle_first({.idle = 10s, .time_left = 3600s});
    EXPECT_EQ(idle_first.at(10s).ended, Limit::idle);
}

TEST(DoorLimitsTest, LengthsInWords) {
    EXPECT_EQ(in_words(1s), "1 second");
    EXPECT_EQ(in_words(60s), "60 seconds");
    EXPECT_EQ(in_words(119s), "119 seconds");
    EXPECT_EQ(in_words(120s), "2 minutes");
    EXPECT_EQ(in_words(61min), "61 minutes");
    EXPECT_EQ(in_words(330s), "5 minutes 30 seconds");
    EXPECT_EQ(in_words(181s), "3 minutes 1 second");
}

}  // namespace
}  // namespace host
