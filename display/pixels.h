// Pixel access shared by the drawing files of the core; not part of the
// services' interface.
#pragma once

#include "display.h"

namespace pixels {

inline bool on_page(int x, int y) {
    return x >= 0 && x < page_width && y >= 0 && y < page_height;
}

// round_to_int, inline for whole numbers, which nearly every coordinate the
// programs pass is.
inline int rounded(float v) {
    if (v >= -32768.0f && v <= 32767.0f) {
        const int i = static_cast<int>(v);
        if (static_cast<float>(i) == v) return i;
    }
    return round_to_int(v);
}

// The colour a call draws with: its own, or the drawing colour.
inline std::uint8_t resolve(const display& d, int c) {
    return static_cast<std::uint8_t>((c == drawing_colour ? d.colour : c) & 15);
}

inline std::uint8_t* active_row(display& d, int y) { return d.pages[d.active_page].data() + y * page_width; }

// Caller clips.
inline void put_unchecked(display& d, int x, int y, std::uint8_t c) {
    d.pages[d.active_page][y * page_width + x] = c;
}

inline void put(display& d, int x, int y, std::uint8_t c) {
    if (on_page(x, y)) put_unchecked(d, x, y, c);
}

inline std::uint8_t get_unchecked(const display& d, int x, int y) {
    return d.pages[d.active_page][y * page_width + x];
}

} // namespace pixels
