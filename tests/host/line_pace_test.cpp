/*
 * Checks when a frame may be sent under each way of pacing: none, by the bytes a socket has
 * unsent, or by the time a line of known rate needs. Each test reports output through wrote and
 * then asks frame_may_go, passing its own times counted from one start, so nothing sleeps.
 */
#include "host/output/line_pace.h"

#include <gtest/gtest.h>

namespace host {
namespace {

using namespace std::chrono_literals;
const LinePace::Clock::time_point start = LinePace::Clock::now();

TEST(LinePace, TheTerminalsOwnPaceKeepsNothingBack) {
    LinePace pace;
    pace.wrote(100000, true, start);
    EXPECT_TRUE(pace.frame_may_go(1000000, start));
    EXPECT_TRUE(pace.frame_may_go(std::nullopt, start));
}

TEST(LinePace, OverASocketAFrameWaitsWhileMoreThanTheLastFrameIsUnsent) {
    LinePace pace = LinePace::by_unsent();
    EXPECT_FALSE(pace.frame_may_go(1, start)) << "the first frame waits for the screen before it";
    EXPECT_TRUE(pace.frame_may_go(0, start));
    pace.wrote(40, true, start);
    // The last frame's size is the limit: after 40 bytes, 40 unsent pass and 41 do not.
    EXPECT_TRUE(pace.frame_may_go(40, start));
    EXPECT_FALSE(pace.frame_may_go(41, start));
    EXPECT_TRUE(pace.frame_may_go(std::nullopt, start)) << "a socket that cannot tell";
    pace.wrote(3000, false, start);
    EXPECT_FALSE(pace.frame_may_go(3000, start)) << "a standing screen is no frame";
}

// 2400 bps: 240 bytes a second, a 24-byte frame every 100 ms.
TEST(LinePace, OnALineOfARateFramesStayWithinIt) {
    LinePace pace = LinePace::by_rate(2400);
    EXPECT_TRUE(pace.frame_may_go(std::nullopt, start));
    // At 240 bytes a second this fills the line for 1000 ms, so 999 ms is still too early.
    pace.wrote(240, false, start);
    EXPECT_FALSE(pace.frame_may_go(std::nullopt, start + 999ms));
    EXPECT_TRUE(pace.frame_may_go(std::nullopt, start + 1000ms));
    pace.wrote(24, true, start + 1000ms);
    EXPECT_FALSE(pace.frame_may_go(std::nullopt, start + 1099ms));
    EXPECT_TRUE(pace.frame_may_go(std::nullopt, start + 1100ms));
    // An idle line owes nothing for the time it stood.
    pace.wrote(24, true, start + 5000ms);
    EXPECT_FALSE(pace.frame_may_go(std::nullopt, start + 5099ms));
}

TEST(LinePace, ADoorsTerminalIsPacedByARateBelow19200Alone) {
    const std::pair<long long, bool> cases[] = {{0, false}, {300, true}, {2400, true}, {14400, true},
                                                {19200, false}, {115200, false}};
    for (const auto& [rate, paced] : cases) {
        LinePace pace = LinePace::for_door(false, rate);
        // Even at 14400 bps these bytes take about 694 ms, so a paced line must still refuse after
        // 10 ms.
        pace.wrote(1000, true, start);
        EXPECT_EQ(pace.frame_may_go(std::nullopt, start + 10ms), !paced) << rate;
    }
    LinePace socket = LinePace::for_door(true, 2400);
    // By rate this would take over four seconds; for a socket the rate is ignored.
    socket.wrote(1000, true, start);
    EXPECT_TRUE(socket.frame_may_go(0, start)) << "a socket is paced by its unsent bytes";
    EXPECT_FALSE(socket.frame_may_go(1001, start));
}

}  // namespace
}  // namespace host
