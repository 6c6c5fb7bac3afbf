// The SDL2 backend's arithmetic: the window size, the letterbox, the spread of
// the page straight over the screen with its mixing of two pixels (shared
// with the web page), and the tick clock.
#include <gtest/gtest.h>

#include "platform/sdl2/backend_math.h"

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
        // Smaller than them all: the largest 4:3 that fits, not below 160 x 120.
        {{320, 200}, {266, 200}},
        {{600, 480}, {600, 450}},
        {{639, 480}, {639, 479}},
        {{100, 80}, {160, 120}},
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
        {{1920, 1080}, {240, 0, 1440, 1080}}, // pillars
        {{1280, 1024}, {0, 32, 1280, 960}},   // bars
        {{1001, 750}, {0, 0, 1000, 750}},     // odd column left over
        {{641, 481}, {0, 0, 641, 481}},       // rounding, not truncation
        {{1, 1}, {0, 0, 1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sdl2_math::letterbox(c.out), c.expected) << c.out.w << "x" << c.out.h;
}

TEST(Sdl2Layout, SpreadTakesTheLinesUnderEachEdgeMixedByTheirShares) {
    using sdl2_math::spread_entry;
    const struct {
        int i, out, in;
        spread_entry expected;
    } cases[] = {
        {0, 1280, 640, {0, 0, 0}}, // whole multiples: copies
        {1279, 1280, 640, {639, 639, 0}}, {0, 960, 350, {0, 0, 0}},
        {2, 960, 350, {0, 1, 66}},                                        // 260 of 350 in row 0, 90 in row 1
        {3, 960, 350, {1, 1, 0}},         {959, 960, 350, {349, 349, 0}}, // the last row is whole
        {2, 1440, 640, {0, 1, 192}},                                      // a quarter in column 0
        {1, 700, 350, {0, 0, 0}},         {0, 240, 350, {0, 1, 80}},      // smaller: 240 of row 0, 110 of row 1
        {1, 240, 350, {1, 2, 161}},                                       // 130 of row 1, 220 of row 2
        {0, 1, 640, {0, 639, 128}},                                       // one pixel: the first and last lines alike
    };
    for (const auto& c : cases) {
        const spread_entry e = sdl2_math::spread_at(c.i, c.out, c.in);
        EXPECT_EQ(e.a, c.expected.a) << c.i << " of " << c.out << " over " << c.in;
        EXPECT_EQ(e.b, c.expected.b) << c.i << " of " << c.out << " over " << c.in;
        EXPECT_EQ(e.share, c.expected.share) << c.i << " of " << c.out << " over " << c.in;
    }
    // Every output line lies over the source, in order, and only a line a
    // boundary crosses mixes.
    for (const auto& [out, in] :
         {std::pair{960, 350}, std::pair{1080, 350}, std::pair{1441, 640}, std::pair{120, 350}}) {
        int mixed = 0, last = 0;
        for (int i = 0; i < out; ++i) {
            const spread_entry e = sdl2_math::spread_at(i, out, in);
            ASSERT_TRUE(e.a >= last && e.a <= e.b && e.b < in) << i << " of " << out;
            ASSERT_TRUE((e.a == e.b) == (e.share == 0)) << i << " of " << out;
            mixed += e.share != 0;
            last = e.a;
        }
        if (out >= in) {
            EXPECT_LE(mixed, in) << out << " over " << in;
        }
    }
}

TEST(Sdl2Layout, MixingIsPerByteAndLeavesEqualPixelsAlone) {
    EXPECT_EQ(sdl2_math::mix_pixels(0xFF000000u, 0xFFFFFFFFu, 128), 0xFF7F7F7Fu);
    EXPECT_EQ(sdl2_math::mix_pixels(0x00AA5500u, 0x0055FFAAu, 0), 0x00AA5500u);
    EXPECT_EQ(sdl2_math::mix_pixels(0x00AA5500u, 0x0055FFAAu, 64), 0x00947F2Au);
    for (const std::uint32_t p : {0u, 0xFFFFFFFFu, 0xFFAA5500u, 0x12345678u})
        for (const int share : {1, 66, 128, 255})
            EXPECT_EQ(sdl2_math::mix_pixels(p, p, share), p) << std::hex << p;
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
