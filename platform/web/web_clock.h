// The browser backend's sleep, apart from the browser so tests reach it
// natively: how long to sleep until the tick count next changes, in the whole
// milliseconds a browser timer takes.
#pragma once

#include <cmath>

#include "display/backend.h"

namespace web_clock {

// Milliseconds from now to just past the next tick boundary that the core's
// tick clock places: at least 1, at most one tick and 3 ms.
inline int ms_to_next_tick(double seconds_since_midnight) {
    return static_cast<int>(std::ceil(read_tick_clock(seconds_since_midnight).seconds_to_next * 1000)) + 1;
}

} // namespace web_clock
