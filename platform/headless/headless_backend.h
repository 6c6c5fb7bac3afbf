// The smallest backend that works, and the one to copy for a new platform: a
// tick count that moves only inside waits, no keys of its own and nothing
// shown. The tests, the benchmarks and demo_record run the programs on it.
#pragma once

#include "display/backend.h"
#include "display/display.h"

// The tick count of the machine's local clock now, for a run that fixes no
// clock of its own.
int local_tick_count();

class headless_backend : public backend {
  public:
    explicit headless_backend(int start_ticks) : ticks_(start_ticks % ticks_per_day) {}

    // Nothing to show: a window would draw render_screen's picture here.
    void present(const display&) override {}
    // No input: a platform with a keyboard hands its keys to push_key here.
    void poll_events(display&) override {}
    int tick_count() override { return ticks_; }
    // Time passes at once: a real clock would sleep until the n-th change.
    void wait_ticks(display&, int n) override {
        ticks_ = static_cast<int>((static_cast<long long>(ticks_) + n) % ticks_per_day);
    }

  private:
    int ticks_;
};
