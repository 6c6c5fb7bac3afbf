// Lines and boxes are drawn as spans and columns clipped once; the whole page
// must match a pixel-by-pixel rasteriser that checks every pixel against the
// page, wherever the ends fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "tests/test_backend.h"

namespace {

// Coordinates rounded as the core rounds them, pixels off the page skipped.
struct reference {
    page pixels{};
    void put(int x, int y, int c) {
        if (x >= 0 && x < page_width && y >= 0 && y < page_height)
            pixels[y * page_width + x] = static_cast<std::uint8_t>(c);
    }
    void line(int x1, int y1, int x2, int y2, int c) {
        if (x2 < x1) std::swap(x1, x2), std::swap(y1, y2);
        const int dx = x2 - x1, dy = std::abs(y2 - y1), sy = y2 < y1 ? -1 : 1;
        int x = x1, y = y1;
        if (dx >= dy) {
            for (int i = 0, error = 2 * dy - dx; i <= dx; ++i, ++x, error += 2 * dy) {
                put(x, y, c);
                if (error >= 0) y += sy, error -= 2 * dx;
            }
        } else {
            for (int i = 0, error = 2 * dx - dy; i <= dy; ++i, y += sy, error += 2 * dx) {
                put(x, y, c);
                if (error >= 0) ++x, error -= 2 * dy;
            }
        }
    }
    void box(int x1, int y1, int x2, int y2, int c, bool filled) {
        const int left = std::min(x1, x2), right = std::max(x1, x2);
        const int top = std::min(y1, y2), bottom = std::max(y1, y2);
        // Only pixels on the page can show; the loops need go no further.
        for (int y = std::max(top, 0); y <= std::min(bottom, page_height - 1); ++y)
            for (int x = std::max(left, 0); x <= std::min(right, page_width - 1); ++x)
                if (filled || y == top || y == bottom || x == x1 || x == x2) put(x, y, c);
    }
};

struct line_case {
    float x1, y1, x2, y2;
};

// Ends on the page, on each edge, past each edge and far away; reversed ends;
// single pixels; boxes two and three rows high; halves that round to even;
// ends beyond the 16-bit range, which hold to it.
const line_case cases[] = {
    {10, 10, 20, 11},       {10, 12, 20, 10},          {20, 10, 10, 13},
    {10, 10, 200, 10},      {200, 10, 10, 10},         {-50, 5, 700, 5},
    {-50, -1, 700, -1},     {639, 349, 639, 349},      {0, 0, 0, 0},
    {-1, 0, -1, 0},         {320, -100, 320, 500},     {320, 500, 320, -100},
    {639, 0, 639, 349},     {640, 0, 640, 349},        {5, 300, 5, 10},
    {0, 0, 639, 349},       {639, 349, 0, 0},          {-100, -80, 800, 420},
    {-30, 200, 30, 180},    {600, 10, 700, 60},        {100, 340, 110, 400},
    {10, -5, 13, 20},       {2.5f, 3.5f, 9.5f, 3.5f},  {-0.6f, 4, 639.6f, 9},
    {300, 200, 301, 201},   {-32768, 100, 32767, 100}, {-5000, -5000, 5000, 5000},
    {100, 100, 40000, 100}, {-640, 400, 1280, -50},    {0, 0, 40000, 20000},
    {-40000, 349, 639, 0},
};

} // namespace

TEST(Spans, LinesAndBoxesMatchThePixelByPixelReference) {
    for (const line_form form : {line_form::line, line_form::box, line_form::filled_box})
        for (const auto& c : cases) {
            auto s = std::make_unique<test_screen>();
            auto r = std::make_unique<reference>();
            // A background the span fills must overwrite, not skip.
            draw_line(s->d, 0, 0, 639, 349, 9, line_form::filled_box);
            r->pixels.fill(9);
            draw_line(s->d, c.x1, c.y1, c.x2, c.y2, 4, form);
            const int x1 = round_to_int(c.x1), y1 = round_to_int(c.y1);
            const int x2 = round_to_int(c.x2), y2 = round_to_int(c.y2);
            if (form == line_form::line)
                r->line(x1, y1, x2, y2, 4);
            else
                r->box(x1, y1, x2, y2, 4, form == line_form::filled_box);
            EXPECT_TRUE(s->d.pages[0] == r->pixels)
                << "form " << int(form) << " from " << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        }
}

TEST(Spans, WholeNumbersAndTheirNeighboursRoundAsBefore) {
    // The shortcut for whole numbers must agree with rounding everywhere near
    // them, and at the ends of the held range.
    for (float v : {0.0f, -0.0f, 1.0f, -1.0f, 639.0f, 32767.0f, -32768.0f, 32768.0f, -32769.0f, 1e9f, -1e9f}) {
        for (float u : {v, std::nextafter(v, 1e30f), std::nextafter(v, -1e30f)}) {
            const double r = std::nearbyint(double(u));
            EXPECT_EQ(round_to_int(u), static_cast<int>(std::clamp(r, -32768.0, 32767.0))) << u;
        }
    }
    EXPECT_EQ(round_to_int(std::nanf("")), 0);
}
