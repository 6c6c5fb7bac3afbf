// Pixels, lines, boxes and pixel runs on the active page. Lines and boxes
// are clipped once per span or line, then drawn without further checks.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "display/pixels.h"

void set_colour(display& d, float c) {
    d.colour = round_to_int(c) & 15;
}

namespace {

// Bresenham from the end with the smaller x: the error starts at
// 2 * minor - major and the minor coordinate steps whenever it is not
// negative. Both ends are drawn.
template <class Put> void walk_bresenham(int x1, int y1, int x2, int y2, Put put) {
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
            put(x, y);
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
            put(x, y);
            if (error >= 0) {
                ++x;
                error -= 2 * dy;
            }
            error += 2 * dx;
            y += sy;
        }
    }
}

void draw_bresenham(display& d, int x1, int y1, int x2, int y2, std::uint8_t c) {
    // A line stays within the box of its ends, so ends on the page need no
    // check per pixel.
    if (pixels::on_page(x1, y1) && pixels::on_page(x2, y2))
        walk_bresenham(x1, y1, x2, y2, [&](int x, int y) { pixels::put_unchecked(d, x, y, c); });
    else
        walk_bresenham(x1, y1, x2, y2, [&](int x, int y) { pixels::put(d, x, y, c); });
}

// GCC writes a memset or memcpy whose length it can bound (here at most a
// page row) as rep stos or rep movs, several times slower than the library's
// on spans this short; functions it may not look into keep the library calls.
#if defined(__GNUC__) && !defined(__clang__)
#define OPAQUE_TO_CALLERS [[gnu::noipa]]
#else
#define OPAQUE_TO_CALLERS
#endif

OPAQUE_TO_CALLERS void fill_bytes(std::uint8_t* p, std::uint8_t c, int n) {
    std::memset(p, c, static_cast<std::size_t>(n));
}

OPAQUE_TO_CALLERS void copy_bytes(std::uint8_t* to, const std::uint8_t* from, int n) {
    std::memcpy(to, from, static_cast<std::size_t>(n));
}

// A sprite's runs are mostly a few pixels long: up to 16 bytes go as two
// fixed-size pieces, overlapping where n is not their sum, which compile to
// plain moves rather than a call. The two ranges must not overlap.
void copy_run(std::uint8_t* to, const std::uint8_t* from, int n) {
    if (n > 16) {
        copy_bytes(to, from, n);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n >= 2) {
        std::memcpy(to, from, 2);
        std::memcpy(to + n - 2, from + n - 2, 2);
    } else if (n == 1) {
        *to = *from;
    }
}

// Columns x1 to x2 held to the page; false when none is left.
bool clip_columns(int& x1, int& x2) {
    if (x2 < x1) std::swap(x1, x2);
    x1 = std::max(x1, 0);
    x2 = std::min(x2, page_width - 1);
    return x1 <= x2;
}

// Clips the span once, then fills it.
void draw_span(display& d, int x1, int x2, int y, std::uint8_t c) {
    if (y < 0 || y >= page_height || !clip_columns(x1, x2)) return;
    fill_bytes(pixels::active_row(d, y) + x1, c, x2 - x1 + 1);
}

// The vertical counterpart of draw_span.
void draw_column(display& d, int x, int y1, int y2, std::uint8_t c) {
    if (x < 0 || x >= page_width) return;
    if (y2 < y1) std::swap(y1, y2);
    y1 = std::max(y1, 0);
    y2 = std::min(y2, page_height - 1);
    for (int y = y1; y <= y2; ++y)
        pixels::put_unchecked(d, x, y, c);
}

} // namespace

void draw_line(display& d, float x1f, float y1f, float x2f, float y2f, int c, line_form form) {
    const int x1 = round_to_int(x1f), y1 = round_to_int(y1f);
    const int x2 = round_to_int(x2f), y2 = round_to_int(y2f);
    const std::uint8_t colour = drawn_colour(d, c);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    switch (form) {
    case line_form::line:
        if (y1 == y2)
            draw_span(d, x1, x2, y1, colour);
        else if (x1 == x2)
            draw_column(d, x1, y1, y2, colour);
        else
            draw_bresenham(d, x1, y1, x2, y2, colour);
        break;
    case line_form::box:
        draw_span(d, x1, x2, top, colour);
        draw_span(d, x1, x2, bottom, colour);
        if (bottom - top >= 2) {
            draw_column(d, x1, top + 1, bottom - 1, colour);
            draw_column(d, x2, top + 1, bottom - 1, colour);
        }
        break;
    case line_form::filled_box: {
        int left = x1, right = x2;
        if (!clip_columns(left, right)) break;
        for (int y = std::max(top, 0); y <= std::min(bottom, page_height - 1); ++y)
            fill_bytes(pixels::active_row(d, y) + left, colour, right - left + 1);
        break;
    }
    }
}

void add_run_pixel(pixel_runs& r, int column, int row, int colour) {
    const auto c = static_cast<std::uint8_t>(colour & 15);
    if (!r.runs.empty()) {
        pixel_runs::run& last = r.runs.back();
        if (last.row == row && last.column + last.length == column) {
            ++last.length;
            r.colours.push_back(c);
            return;
        }
    }
    r.runs.push_back({row, column, 1, static_cast<int>(r.colours.size())});
    r.colours.push_back(c);
}

void draw_pixel_runs(display& d, const pixel_runs& r, int x, int y) {
    for (const pixel_runs::run& run : r.runs) {
        const int py = y + run.row;
        if (py < 0 || py >= page_height) continue;
        const int first = std::max(x + run.column, 0);
        const int last = std::min(x + run.column + run.length - 1, page_width - 1);
        if (first > last) continue;
        copy_run(pixels::active_row(d, py) + first, &r.colours[run.first + first - (x + run.column)], last - first + 1);
    }
}
