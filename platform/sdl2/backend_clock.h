// The two clocks the SDL2 backend reads, behind a seam so tests can set them
// back, forward or still: the local wall clock places the tick boundaries and
// gives the tick count, the monotonic clock measures how long each wait lasts.
#pragma once

#include <chrono>

class backend_clock {
  public:
    virtual ~backend_clock() = default;

    // Local time of day in seconds, 0 up to 86400 (a leap second may read a
    // little past it). It may jump either way when the clock is set.
    virtual double seconds_since_local_midnight() = 0;

    // Never goes back; it need not count time the machine spent suspended.
    virtual std::chrono::steady_clock::time_point monotonic_now() = 0;
};

// The machine's own clocks: local time and std::chrono::steady_clock.
backend_clock& machine_clock();
