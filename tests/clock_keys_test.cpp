// The keyboard buffer, the tick arithmetic of waits and the clock, and the
// random generator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/test_backend.h"

TEST(Keyboard, BufferKeepsFifteenKeysOldestFirst) {
    test_backend platform;
    display d(platform);
    EXPECT_EQ(poll_key(d), "");
    for (int i = 0; i < 20; ++i)
        push_key(d, std::string(1, static_cast<char>('a' + i)));
    push_key(d, std::string("\0\x48", 2));
    for (int i = 0; i < key_buffer_size; ++i)
        EXPECT_EQ(poll_key(d), std::string(1, static_cast<char>('a' + i)));
    EXPECT_EQ(poll_key(d), "") << "keys typed into a full buffer are dropped";

    push_key(d, std::string("\0\x48", 2));
    push_key(d, escape_key);
    EXPECT_EQ(poll_key(d), std::string("\0\x48", 2));
    EXPECT_EQ(poll_key(d), "\x1b");
}

TEST(Clock, WaitsCountTickChanges) {
    const std::pair<float, int> cases[] = {
        {0.03f, 1},
        {0.0f, 0},
        {1.0f, 18},
        {0.1f, 2},
        {10.0f, 182},
        // Outside what a program waits: never negative, never past the bound.
        {-0.03f, 0},
        {-1e30f, 0},
        {1e30f, max_wait_ticks},
        {INFINITY, max_wait_ticks},
        {-INFINITY, 0},
        {NAN, 0},
    };
    for (auto [seconds, ticks] : cases)
        EXPECT_EQ(ticks_for_seconds(seconds), ticks) << seconds;

    test_backend platform;
    display d(platform);
    platform.ticks = 1000;
    wait_seconds(d, 0.03f);
    EXPECT_EQ(platform.ticks, 1001);
    wait_seconds(d, 0.0f);
    EXPECT_EQ(platform.ticks, 1001);
    EXPECT_FLOAT_EQ(clock_seconds(d), 1001 * 0.05492549321979919f);
    platform.ticks = ticks_per_day - 1;
    EXPECT_NEAR(clock_seconds(d), 86400.0f, 0.06f);
    wait_seconds(d, 0.03f);
    EXPECT_EQ(platform.ticks, 0) << "the count starts again at midnight";
}

TEST(Random, ReproducibleFromTheSeedAndBelowOne) {
    test_backend platform;
    display a(platform), b(platform);
    seed_random(a, 54.925f);
    seed_random(b, 54.925f);
    float low = 1, high = 0;
    for (int i = 0; i < 100000; ++i) {
        const float r = next_random(a);
        ASSERT_EQ(r, next_random(b));
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        ASSERT_LT(floor_value(r * 640.0f), 640.0f);
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_LT(low, 0.001f);
    EXPECT_GT(high, 0.999f);
    seed_random(b, 54.926f);
    EXPECT_NE(next_random(a), next_random(b)) << "another seed, another sequence";
}

// The one tick clock every real-clock backend reads, over the day and at the
// readings a clock can give at its edges.
TEST(Clock, TickClockOverTheDayAndAtItsEdges) {
    const int last = ticks_per_day - 1;
    const double tick = seconds_per_tick;
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        int ticks;
        double to_next;
    } cases[] = {
        {0.0, 0, tick},
        {tick * 0.25, 0, tick * 0.75},
        {tick * 1.001, 1, tick * 0.999},
        {3600.0, 65543, 65544 / ticks_per_second - 3600.0},
        {86399.9, 1573038, 1573039 / ticks_per_second - 86399.9},
        // The day's last tick runs on to midnight, 2.2 ms past where a
        // whole tick would end, and through a leap second.
        {86399.999, last, 0.001},
        {1573040 / ticks_per_second + 1e-4, last, 86400.0 - (1573040 / ticks_per_second + 1e-4)},
        {86400.0, last, tick},
        {86400.5, last, tick},
        {inf, last, tick},
        // Readings no clock should give count as midnight.
        {-0.01, 0, tick},
        {-inf, 0, tick},
        {std::nan(""), 0, tick},
    };
    for (const auto& c : cases) {
        const tick_reading r = read_tick_clock(c.seconds);
        EXPECT_EQ(r.ticks, c.ticks) << c.seconds << " s";
        EXPECT_NEAR(r.seconds_to_next, c.to_next, 1e-6) << c.seconds << " s";
    }
}

// Whatever the reading, reading again after seconds_to_next gives the next
// tick, or 0 after the last: no backend waits past a boundary or spins.
TEST(Clock, TickClockNextBoundaryIsTheNextTick) {
    for (double s = 0; s < 86400; s += 0.3713) {
        const tick_reading r = read_tick_clock(s);
        ASSERT_GT(r.seconds_to_next, 0) << s;
        ASSERT_LE(r.seconds_to_next, seconds_per_tick + 0.0023) << s;
        const int next = read_tick_clock(s + r.seconds_to_next + 1e-7).ticks;
        ASSERT_EQ(next, r.ticks == ticks_per_day - 1 ? ticks_per_day - 1 : r.ticks + 1) << s;
    }
}
