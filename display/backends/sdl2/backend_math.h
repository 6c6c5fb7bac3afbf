// The SDL2 backend's arithmetic, apart from SDL so tests reach it without a
// window: the window size, the 4:3 letterbox, the spread of the page over it
// and the tick clock.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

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

// Where one line of the output (a row or a column) takes its colour from:
// the source lines under its two edges, a and b, and b's share in 256ths.
// An output line inside one source line is that line alone (a == b, share 0);
// one that a source boundary crosses mixes the two by how much of it each
// covers. Where the output is smaller than the source, the lines between the
// two edges are passed over.
struct spread_entry {
    int a;
    int b;
    int share; // 0 to 255
};

constexpr int full_share = 256;

inline spread_entry spread_at(int i, int out_length, int in_length) {
    const long long top = static_cast<long long>(i) * in_length; // in 1/out_length source lines
    const long long bottom = top + in_length;
    const int a = static_cast<int>(top / out_length);
    const int b = static_cast<int>((bottom - 1) / out_length);
    if (a == b) return {a, a, 0};
    const long long in_a = static_cast<long long>(a + 1) * out_length - top;
    const long long in_b = bottom - static_cast<long long>(b) * out_length;
    const int share = static_cast<int>((in_b * full_share * 2 + (in_a + in_b)) / ((in_a + in_b) * 2));
    if (share <= 0) return {a, a, 0};
    if (share >= full_share) return {b, b, 0};
    return {a, b, share};
}

// One channel of 8 bits each, four to a pixel: a mixed with b by b's share in
// 256ths, rounded down; a pixel mixed with itself stays as it is.
inline std::uint32_t mix_pixels(std::uint32_t a, std::uint32_t b, int share) {
    const auto s = static_cast<std::uint32_t>(share), r = static_cast<std::uint32_t>(full_share - share);
    const std::uint32_t even = ((a & 0x00FF00FFu) * r + (b & 0x00FF00FFu) * s) >> 8 & 0x00FF00FFu;
    const std::uint32_t odd = ((a >> 8 & 0x00FF00FFu) * r + (b >> 8 & 0x00FF00FFu) * s) & 0xFF00FF00u;
    return even | odd;
}

// How long until the count has changed n times (n >= 1): to the next
// boundary as the core's tick clock places it, then whole ticks.
inline double seconds_until_ticks(double seconds_since_midnight, int n) {
    return read_tick_clock(seconds_since_midnight).seconds_to_next + (n - 1) / ticks_per_second;
}

} // namespace sdl2_math
