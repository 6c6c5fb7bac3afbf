// A backend for unit tests: no window, a tick count that moves only inside
// waits, and nothing shown.
#pragma once

#include "display/backend.h"
#include "display/display.h"

class test_backend : public backend {
  public:
    int ticks = 0;
    int presents = 0;
    void present(const display&) override { ++presents; }
    void poll_events(display&) override {}
    int tick_count() override { return ticks; }
    void wait_ticks(display&, int n) override { ticks = (ticks + n) % ticks_per_day; }
};

// A display over a test backend, in graphics mode with page 0 active.
struct test_screen {
    test_backend platform;
    display d{platform};
    test_screen() { set_graphics_mode(d); }
};
