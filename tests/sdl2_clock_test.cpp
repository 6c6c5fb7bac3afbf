// The SDL2 backend's tick waits when its clocks misbehave: midnight inside a
// wait, the wall clock set back or forward, a suspend. The backend runs for
// real on SDL's dummy video driver and sleeps in real time; only the clocks
// it reads are scripted.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "display/display.h"
#include "platform/sdl2/backend_clock.h"
#include "platform/sdl2/sdl2_backend.h"

// What the backend showed last, which only the tests read.
struct sdl2_backend_probe {
    static bool cursor_shown(const sdl2_backend& b) { return b.shown_cursor_on_; }
};

namespace {

using seconds = std::chrono::duration<double>;
using steady = std::chrono::steady_clock;

// Real time, moved by jumps a test schedules; a jump takes effect at the
// first reading of either clock after its moment.
class scripted_clock : public backend_clock {
  public:
    // The wall clock reads s now.
    void set_wall(double s) { wall_offset_ = s - seconds(steady::now() - start_).count(); }

    void jump_after(seconds delay, double wall_s, double monotonic_s) {
        jumps_.push_back(
            {steady::now() + std::chrono::duration_cast<steady::duration>(delay), wall_s, monotonic_s, false});
    }

    double seconds_since_local_midnight() override {
        apply_due_jumps();
        ++readings;
        const double s = seconds(steady::now() - start_).count() + wall_offset_;
        return s - 86400.0 * std::floor(s / 86400.0);
    }

    steady::time_point monotonic_now() override {
        apply_due_jumps();
        ++readings;
        return steady::now() + std::chrono::duration_cast<steady::duration>(seconds(monotonic_offset_));
    }

    int readings = 0; // of either clock

  private:
    struct jump {
        steady::time_point when;
        double wall_s, monotonic_s;
        bool done;
    };

    void apply_due_jumps() {
        for (jump& j : jumps_)
            if (!j.done && steady::now() >= j.when) {
                wall_offset_ += j.wall_s;
                monotonic_offset_ += j.monotonic_s;
                j.done = true;
            }
    }

    steady::time_point start_ = steady::now();
    double wall_offset_ = 0;
    double monotonic_offset_ = 0;
    std::vector<jump> jumps_;
};

// A backend on the dummy driver in graphics mode, as the frame loops run.
struct clocked_window {
    scripted_clock clock;
    sdl2_backend window;
    display d{window};
    bool opened = false;

    // The wall clock reads wall_start once the window is open.
    explicit clocked_window(double wall_start) : window("clock test", clock) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        opened = window.open(error);
        if (opened) set_graphics_mode(d);
        clock.set_wall(wall_start);
    }

    // How long each of `count` one-tick waits took, in real seconds.
    std::vector<double> wait_ticks(int count, int n = 1) {
        std::vector<double> took;
        for (int i = 0; i < count; ++i) {
            const auto before = steady::now();
            window.wait_ticks(d, n);
            took.push_back(seconds(steady::now() - before).count());
        }
        return took;
    }
};

// No wait hung; after the first two, which a jump may cut short or a new
// alignment to the wall clock may shorten, each lasted about a tick: no
// catch-up bursts, no waits stretched by the jump.
// Each wait ends on a tick of its own: no wait hangs, and the waits never run
// ahead of the ticks in a burst. Judged on the time since the first wait began
// rather than on each wait alone, so that a wait a busy machine made late,
// and the shorter one after it, pass.
void expect_tick_paced(const std::vector<double>& took) {
    int short_waits = 0;
    double elapsed = 0;
    for (std::size_t i = 0; i < took.size(); ++i) {
        EXPECT_LT(took[i], 0.5) << "wait " << i << " hung";
        if (took[i] < seconds_per_tick * 0.5) ++short_waits;
        elapsed += took[i];
        // Two waits may end at once where the clock jumped; none after them.
        if (i >= 2) {
            EXPECT_GT(elapsed, (static_cast<double>(i) - 1.1) * seconds_per_tick) << "wait " << i << " came early";
        }
    }
    EXPECT_LE(short_waits, 2);
}

// The cursor blinks by the clock the backend is given, as its waits do: a
// jump of the monotonic clock past a half period turns it off at once.
TEST(Sdl2ClockFaults, CursorBlinksByTheGivenClock) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    scripted_clock clock;
    sdl2_backend window("cursor test", clock);
    std::string error;
    if (!window.open(error)) GTEST_SKIP() << "no dummy video driver in this SDL: " << error;
    display d{window};
    clear_screen(d);
    window.poll_events(d);
    EXPECT_TRUE(sdl2_backend_probe::cursor_shown(window));
    const double half_period_s = cursor_blink_ms / 1000.0;
    clock.jump_after(seconds(0), 0, half_period_s * 1.1);
    window.poll_events(d);
    EXPECT_FALSE(sdl2_backend_probe::cursor_shown(window)) << "the cursor followed another clock";
    clock.jump_after(seconds(0), 0, half_period_s);
    window.poll_events(d);
    EXPECT_TRUE(sdl2_backend_probe::cursor_shown(window));
}

TEST(Sdl2ClockFaults, TheCountWrapsAtMidnightDuringAWait) {
    // 30 ms before midnight: the count stands at its last value, 1573039.
    clocked_window w(86399.97);
    if (!w.opened) GTEST_SKIP() << "no dummy video driver in this SDL";
    ASSERT_EQ(w.window.tick_count(), ticks_per_day - 1);
    // Two changes: to 0 at midnight, then to 1 a tick later.
    const std::vector<double> took = w.wait_ticks(1, 2);
    EXPECT_GT(took[0], 0.03 + seconds_per_tick * 0.9);
    EXPECT_LT(took[0], 0.5);
    const int after = w.window.tick_count();
    EXPECT_GE(after, 1);
    EXPECT_LE(after, 2) << "a slow machine may have slept into the next tick, no further";
    expect_tick_paced(w.wait_ticks(8));
}

TEST(Sdl2ClockFaults, WallClockSetDuringAWait) {
    const struct {
        const char* what;
        double jump_s;
    } cases[] = {
        {"set back an hour", -3600},           {"set forward an hour", 3600},
        {"set forward a day", 86400},          {"set forward a day and a half tick", 86400 + seconds_per_tick / 2},
        {"set back across midnight", -1000.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clocked_window w(600.0);
        if (!w.opened) GTEST_SKIP() << "no dummy video driver in this SDL";
        w.wait_ticks(1); // aligned to a tick boundary
        w.clock.jump_after(seconds(0.02), c.jump_s, 0);
        w.clock.readings = 0;
        const std::vector<double> took = w.wait_ticks(6);
        expect_tick_paced(took);
        // Sleeping, not polling the clocks: a few readings per wait.
        EXPECT_LT(w.clock.readings, 6 * 20);
    }
}

TEST(Sdl2ClockFaults, SuspendOfSeveralSeconds) {
    const struct {
        const char* what;
        double monotonic_s;
    } cases[] = {
        // CLOCK_MONOTONIC stands still while the machine sleeps; the wall
        // clock does not.
        {"monotonic clock stopped", 0},
        // A clock that counts the suspend jumps with the wall clock.
        {"monotonic clock counting the suspend", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clocked_window w(43200.0);
        if (!w.opened) GTEST_SKIP() << "no dummy video driver in this SDL";
        w.wait_ticks(1);
        w.clock.jump_after(seconds(0.02), 5, c.monotonic_s);
        const std::vector<double> took = w.wait_ticks(10);
        expect_tick_paced(took);
        double total = 0;
        for (double t : took)
            total += t;
        // Ten waits take about ten ticks, not one for each tick missed.
        EXPECT_GT(total, 8 * seconds_per_tick);
    }
}

} // namespace
