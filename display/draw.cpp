// Pixels, lines and boxes on the active page.
#include <algorithm>
#include <cstdlib>

#include "pixels.h"

void set_colour(display& d, float c) { d.colour = round_to_int(c) & 15; }

void set_pixel(display& d, float x, float y, int c) {
    pixels::put(d, round_to_int(x), round_to_int(y), pixels::resolve(d, c));
}

int get_pixel(const display& d, float x, float y) {
    const int px = round_to_int(x), py = round_to_int(y);
    if (!pixels::on_page(px, py)) return -1;
    return pixels::get_unchecked(d, px, py);
}

namespace {

// Bresenham from the end with the smaller x: the error starts at
// 2 * minor - major and the minor coordinate steps whenever it is not
// negative. Both ends are drawn.
void draw_bresenham(display& d, int x1, int y1, int x2, int y2, std::uint8_t c) {
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = x2 - x1;
    const int dy = std::abs(y2 - y1);
    const int sy = y2 < y1 ? -1 : 1;
    int x = x1, y = y1;
    if (dx >= dy) {
        int error = 2 * dy - dx;
        for (int i = 0; i <= dx; ++i) {
            pixels::put(d, x, y, c);
            if (error >= 0) {
                y += sy;
                error -= 2 * dx;
            }
            error += 2 * dy;
            ++x;
        }
    } else {
        int error = 2 * dx - dy;
        for (int i = 0; i <= dy; ++i) {
            pixels::put(d, x, y, c);
            if (error >= 0) {
                ++x;
                error -= 2 * dy;
            }
            error += 2 * dx;
            y += sy;
        }
    }
}

// Clips the span once, then fills it.
void draw_span(display& d, int x1, int x2, int y, std::uint8_t c) {
    if (y < 0 || y >= page_height) return;
    if (x2 < x1) std::swap(x1, x2);
    x1 = std::max(x1, 0);
    x2 = std::min(x2, page_width - 1);
    if (x1 > x2) return;
    auto row = d.pages[d.active_page].begin() + y * page_width;
    std::fill(row + x1, row + x2 + 1, c);
}

} // namespace

void draw_line(display& d, float x1f, float y1f, float x2f, float y2f, int c, line_form form) {
    const int x1 = round_to_int(x1f), y1 = round_to_int(y1f);
    const int x2 = round_to_int(x2f), y2 = round_to_int(y2f);
    const std::uint8_t colour = pixels::resolve(d, c);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    switch (form) {
    case line_form::line:
        if (y1 == y2)
            draw_span(d, x1, x2, y1, colour);
        else
            draw_bresenham(d, x1, y1, x2, y2, colour);
        break;
    case line_form::box:
        draw_span(d, x1, x2, top, colour);
        draw_span(d, x1, x2, bottom, colour);
        for (int y = top + 1; y < bottom; ++y) {
            pixels::put(d, x1, y, colour);
            pixels::put(d, x2, y, colour);
        }
        break;
    case line_form::filled_box:
        for (int y = std::max(top, 0); y <= std::min(bottom, page_height - 1); ++y)
            draw_span(d, x1, x2, y, colour);
        break;
    }
}
