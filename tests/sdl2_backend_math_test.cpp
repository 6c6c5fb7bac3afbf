// Window size, letterbox, prescale and tick clock of the SDL2 backend.
#include <gtest/gtest.h>

#include "backend_math.h"

namespace {

using sdl2_math::area;
using sdl2_math::extent;

TEST(Sdl2Layout, DefaultWindowIsTheLargestThatFits) {
    const struct {
        extent usable, expected;
    } cases[] = {
        {{1280, 1024}, {1280, 960}},
        {{1920, 1050}, {1280, 960}},
        {{1920, 1440}, {1920, 1440}},
        {{3840, 2100}, {2560, 1920}},
        {{1599, 1200}, {1280, 960}}, // one column short
        {{1600, 1199}, {1280, 960}}, // one row short
        {{1366, 728}, {960, 720}},
        {{800, 600}, {640, 480}},
        {{320, 200}, {640, 480}}, // nothing fits: the smallest
    };
    for (const auto& c : cases)
        EXPECT_EQ(sdl2_math::default_window_size(c.usable), c.expected) << c.usable.w << "x" << c.usable.h;
}

TEST(Sdl2Layout, LetterboxIsCentredFourToThree) {
    const struct {
        extent out;
        area expected;
    } cases[] = {
        {{1280, 960}, {0, 0, 1280, 960}},
        {{1920, 1080}, {240, 0, 1440, 1080}},  // pillars
        {{1280, 1024}, {0, 32, 1280, 960}},    // bars
        {{1001, 750}, {0, 0, 1000, 750}},      // odd column left over
        {{641, 481}, {0, 0, 641, 481}},        // rounding, not truncation
        {{1, 1}, {0, 0, 1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sdl2_math::letterbox(c.out), c.expected) << c.out.w << "x" << c.out.h;
}

TEST(Sdl2Layout, PrescaleByWholeNumbersNeverBelowOne) {
    const struct {
        extent target, expected;
    } cases[] = {
        {{640, 480}, {640, 350}},
        {{1280, 960}, {1280, 700}},
        {{1279, 699}, {640, 350}},
        {{1440, 1080}, {1280, 1050}},
        {{2560, 1920}, {2560, 1750}},
        {{320, 240}, {640, 350}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sdl2_math::prescaled_size(c.target), c.expected) << c.target.w << "x" << c.target.h;
}

TEST(Sdl2Clock, WaitRunsToTheNextBoundaryThenWholeTicks) {
    const double half = seconds_per_tick / 2;
    EXPECT_NEAR(sdl2_math::seconds_until_ticks(half, 1), half, 1e-9);
    EXPECT_NEAR(sdl2_math::seconds_until_ticks(half, 3), half + 2 * seconds_per_tick, 1e-9);
    EXPECT_NEAR(sdl2_math::seconds_until_ticks(0.0, 1), seconds_per_tick, 1e-9);
    // 100 ticks in: the boundary is 101 ticks from midnight.
    const double t = 100.25 * seconds_per_tick;
    EXPECT_NEAR(sdl2_math::seconds_until_ticks(t, 2), 0.75 * seconds_per_tick + seconds_per_tick, 1e-9);
}

TEST(Sdl2Clock, LastTickOfTheDayLastsUntilMidnight) {
    // 1573040 ticks come just before midnight, but the count holds at its
    // last value until midnight and only then goes back to 0.
    const double last_boundary = ticks_per_day / ticks_per_second;
    ASSERT_LT(last_boundary, 86400.0);
    EXPECT_NEAR(sdl2_math::seconds_until_ticks(86399.95, 1), 0.05, 1e-6);
    EXPECT_NEAR(sdl2_math::seconds_until_ticks(86399.999, 1), 0.001, 1e-6);
    EXPECT_NEAR(sdl2_math::seconds_until_ticks(86399.999, 2), 0.001 + seconds_per_tick, 1e-6);
    // A reading at or past midnight (a leap second) still waits a tick.
    EXPECT_NEAR(sdl2_math::seconds_until_ticks(86400.0, 1), seconds_per_tick, 1e-9);
    EXPECT_NEAR(sdl2_math::seconds_until_ticks(86400.7, 1), seconds_per_tick, 1e-9);
}

} // namespace
