// The keyboard buffer, the tick arithmetic of waits and the clock, and the
// random generator.
#include <gtest/gtest.h>

#include "test_backend.h"

TEST(Keyboard, BufferKeepsFifteenKeysOldestFirst) {
    test_backend platform;
    display d(platform);
    EXPECT_EQ(poll_key(d), "");
    for (int i = 0; i < 20; ++i) push_key(d, std::string(1, static_cast<char>('a' + i)));
    push_key(d, std::string("\0\x48", 2));
    for (int i = 0; i < key_buffer_size; ++i) EXPECT_EQ(poll_key(d), std::string(1, static_cast<char>('a' + i)));
    EXPECT_EQ(poll_key(d), "") << "keys typed into a full buffer are dropped";

    push_key(d, std::string("\0\x48", 2));
    push_key(d, escape_key);
    EXPECT_EQ(poll_key(d), std::string("\0\x48", 2));
    EXPECT_EQ(poll_key(d), "\x1b");
}

TEST(Clock, WaitsCountTickChanges) {
    const std::pair<float, int> cases[] = {{0.03f, 1}, {0.0f, 0}, {1.0f, 18}, {0.1f, 2}, {10.0f, 182}};
    for (auto [seconds, ticks] : cases) EXPECT_EQ(ticks_for_seconds(seconds), ticks) << seconds;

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
