// The arithmetic of showing the 640 x 350 page at 4:3 on a screen of any
// size: the letterbox, the spread of page rows and columns over it and the
// mixing of two pixels. Both the window and the web page show the page by it.
#pragma once

#include <cmath>
#include <cstdint>

namespace spread_math {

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

} // namespace spread_math
