// The SDL2 backend's arithmetic, apart from SDL so tests reach it without a
// window: the window size and the tick clock, with the letterbox and the
// spread that the web page shares.
#pragma once

#include <array>

#include "display/backend.h"
#include "display/display.h"
#include "platform/spread/spread_math.h"

namespace sdl2_math {

using spread_math::area;
using spread_math::extent;
using spread_math::full_share;
using spread_math::letterbox;
using spread_math::mix_pixels;
using spread_math::spread_at;
using spread_math::spread_entry;

constexpr std::array<extent, 6> window_sizes{
    {{640, 480}, {960, 720}, {1280, 960}, {1600, 1200}, {1920, 1440}, {2560, 1920}}};
constexpr extent fallback_window_size{1280, 960};

constexpr extent smallest_window{160, 120};

// The largest of the sizes above that fits the usable desktop; on a desktop
// smaller than all of them, the largest 4:3 that fits, down to the smallest
// window.
inline extent default_window_size(extent usable) {
    if (usable.w < window_sizes.front().w || usable.h < window_sizes.front().h) {
        extent e =
            usable.w * 3 >= usable.h * 4 ? extent{usable.h * 4 / 3, usable.h} : extent{usable.w, usable.w * 3 / 4};
        return e.w < smallest_window.w || e.h < smallest_window.h ? smallest_window : e;
    }
    extent best = window_sizes.front();
    for (const extent e : window_sizes)
        if (e.w <= usable.w && e.h <= usable.h) best = e;
    return best;
}

// How long until the count has changed n times (n >= 1): to the next
// boundary as the core's tick clock places it, then whole ticks.
inline double seconds_until_ticks(double seconds_since_midnight, int n) {
    return read_tick_clock(seconds_since_midnight).seconds_to_next + (n - 1) / ticks_per_second;
}

} // namespace sdl2_math
