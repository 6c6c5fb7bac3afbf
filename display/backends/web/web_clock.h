// The browser backend's tick arithmetic, apart from the browser so tests
// reach it natively: the tick count from the local time of day, and how long
// to sleep until the count next changes.
#pragma once

#include <cmath>

#include "display.h"

namespace web_clock {

// Ticks since local midnight, 0 to ticks_per_day - 1. A day's ticks end 2 ms
// before midnight, so the count comes back to 0 then and that tick lasts the
// 2 ms longer; a reading past the day's end (a leap second) wraps the same way.
inline int tick_at(double seconds_since_midnight) {
    const double t = std::floor(seconds_since_midnight * ticks_per_second);
    const double day = ticks_per_day;
    return static_cast<int>(t - std::floor(t / day) * day);
}

// Milliseconds from now to just past the next tick boundary: at least 1, at
// most one tick and a millisecond, whatever the reading.
inline int ms_to_next_tick(double seconds_since_midnight) {
    const double ticks = seconds_since_midnight * ticks_per_second;
    const double left = (std::floor(ticks) + 1 - ticks) * seconds_per_tick;
    return static_cast<int>(std::ceil(left * 1000)) + 1;
}

} // namespace web_clock
