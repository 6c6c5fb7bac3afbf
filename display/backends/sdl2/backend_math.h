// The SDL2 backend's arithmetic, apart from SDL so tests reach it without a
// window: the window size, the 4:3 letterbox, the whole-number prescale and
// the tick clock.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "display.h"

namespace sdl2_math {

struct extent {
    int w;
    int h;
    bool operator==(const extent&) const = default;
};

struct area {
    int x;
    int y;
    int w;
    int h;
    bool operator==(const area&) const = default;
};

constexpr std::array<extent, 6> window_sizes{
    {{640, 480}, {960, 720}, {1280, 960}, {1600, 1200}, {1920, 1440}, {2560, 1920}}};
constexpr extent fallback_window_size{1280, 960};

// The largest 4:3 size that fits the usable desktop; the smallest when none
// does.
inline extent default_window_size(extent usable) {
    extent best = window_sizes.front();
    for (const extent e : window_sizes)
        if (e.w <= usable.w && e.h <= usable.h) best = e;
    return best;
}

// The largest 4:3 rectangle centred in the output; the rest stays black.
inline area letterbox(extent out) {
    int w = out.w, h = out.h;
    if (static_cast<long long>(out.w) * 3 > static_cast<long long>(out.h) * 4)
        w = static_cast<int>(std::lround(out.h * 4.0 / 3.0));
    else
        h = static_cast<int>(std::lround(out.w * 3.0 / 4.0));
    return {(out.w - w) / 2, (out.h - h) / 2, w, h};
}

// The page scaled by whole numbers towards the target, never below 1:1, so
// every source row and column covers the same number of pixels before the
// last, filtered, step.
inline extent prescaled_size(extent target) {
    const int kx = std::max(1, target.w / page_width);
    const int ky = std::max(1, target.h / page_height);
    return {page_width * kx, page_height * ky};
}

// How long until the count has changed n times (n >= 1): to the next
// boundary as the core's tick clock places it, then whole ticks.
inline double seconds_until_ticks(double seconds_since_midnight, int n) {
    return read_tick_clock(seconds_since_midnight).seconds_to_next + (n - 1) / ticks_per_second;
}

} // namespace sdl2_math
