// Pixel access shared by the drawing files of the core; not part of the
// services' interface.
#pragma once

#include "display/display.h"

namespace pixels {

inline bool on_page(int x, int y) {
    return x >= 0 && x < page_width && y >= 0 && y < page_height;
}

inline std::uint8_t* active_row(display& d, int y) {
    return d.pages[d.active_page].data() + y * page_width;
}

// Caller clips.
inline void put_unchecked(display& d, int x, int y, std::uint8_t c) {
    d.pages[d.active_page][y * page_width + x] = c;
}

inline void put(display& d, int x, int y, std::uint8_t c) {
    if (on_page(x, y)) put_unchecked(d, x, y, c);
}

} // namespace pixels
