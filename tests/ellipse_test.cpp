// Ellipse outlines and arcs: radii, exact small shapes, closure, symmetry,
// arc selection and clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <queue>
#include <set>
#include <utility>
#include <vector>

#include "tests/test_backend.h"

namespace {

using point = std::pair<int, int>;
using point_set = std::set<point>;

constexpr float pi = std::numbers::pi_v<float>;

point_set pixels_of_colour(const display& d, int colour) {
    point_set out;
    const page& p = d.pages[d.active_page];
    for (int y = 0; y < page_height; ++y)
        for (int x = 0; x < page_width; ++x)
            if (p[y * page_width + x] == colour) out.insert({x, y});
    return out;
}

struct bounds {
    int left, right, top, bottom;
};

bounds bounds_of(const point_set& s) {
    bounds b{page_width, -1, page_height, -1};
    for (auto [x, y] : s) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
    }
    return b;
}

// Draws an ellipse with the given radii, choosing r and aspect the way a
// program would.
void draw_with_radii(display& d, int cx, int cy, int rx, int ry, std::optional<arc_angles> arc = {}) {
    if (ry <= rx)
        draw_circle(d, float(cx), float(cy), float(rx), drawing_colour, arc, float(ry) / float(rx));
    else
        draw_circle(d, float(cx), float(cy), float(ry), drawing_colour, arc, float(ry) / float(rx));
}

bool eight_connected(const point_set& s) {
    if (s.empty()) return true;
    point_set seen{*s.begin()};
    std::vector<point> todo{*s.begin()};
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                point n{x + dx, y + dy};
                if (s.count(n) && seen.insert(n).second) todo.push_back(n);
            }
    }
    return seen.size() == s.size();
}

// Whether a 4-connected walk through pixels not in the outline gets from
// (x, y) to the page border.
bool leaks_to_border(const point_set& outline, int x, int y) {
    point_set seen{{x, y}};
    std::queue<point> todo;
    todo.push({x, y});
    while (!todo.empty()) {
        auto [px, py] = todo.front();
        todo.pop();
        if (px == 0 || py == 0 || px == page_width - 1 || py == page_height - 1) return true;
        for (point n : {point{px + 1, py}, point{px - 1, py}, point{px, py + 1}, point{px, py - 1}})
            if (!outline.count(n) && seen.insert(n).second) todo.push(n);
    }
    return false;
}

TEST(EllipseTest, RadiiFollowAspectRounding) {
    struct radius_case {
        float r, aspect;
        int rx, ry;
    };
    const radius_case cases[] = {
        {10, default_aspect, 10, 7}, // 7.3
        {1, 3, 1, 1},                // x radius 1/3 rounds to 0, which counts as 1
        {2, 3, 1, 2},
        {2, 5, 1, 2},
        {0, default_aspect, 1, 1},
        {10, 0.01f, 10, 1},
        {-10, default_aspect, 10, 7},
        {10, 1, 10, 10}, // aspect 1 takes the "y radius is r" branch
        {2.5f, 1, 2, 2}, // ties to even
        {3, 0.5f, 3, 2}, // 1.5 -> 2
        {5, 2, 2, 5},    // 2.5 -> 2
        {7, 2, 4, 7},    // 3.5 -> 4
        {5, 0.7f, 5, 4}, // the single-precision product is exactly 3.5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "r=" << c.r << " aspect=" << c.aspect);
        test_screen s;
        draw_circle(s.d, 100, 100, c.r, 9, std::nullopt, c.aspect);
        const bounds b = bounds_of(pixels_of_colour(s.d, 9));
        EXPECT_EQ(b.left, 100 - c.rx);
        EXPECT_EQ(b.right, 100 + c.rx);
        EXPECT_EQ(b.top, 100 - c.ry);
        EXPECT_EQ(b.bottom, 100 + c.ry);
    }
}

TEST(EllipseTest, DefaultAspectAndDrawingColour) {
    test_screen s;
    set_colour(s.d, 6);
    draw_circle(s.d, 100, 100, 10);
    const bounds b = bounds_of(pixels_of_colour(s.d, 6));
    EXPECT_EQ(b.right - b.left, 20);
    EXPECT_EQ(b.bottom - b.top, 14);
}

TEST(EllipseTest, SmallestShapesAreExact) {
    test_screen s;
    draw_circle(s.d, 10, 24, 1, 3, std::nullopt, 3); // radii 1, 1
    EXPECT_EQ(pixels_of_colour(s.d, 3), (point_set{{9, 24}, {11, 24}, {10, 23}, {10, 25}}));

    draw_circle(s.d, 10, 25, 2, 5, std::nullopt, 3); // radii 1, 2
    const point_set tall{{10, 23}, {9, 24}, {11, 24}, {9, 25}, {11, 25}, {9, 26}, {11, 26}, {10, 27}};
    EXPECT_EQ(pixels_of_colour(s.d, 5), tall);
    // The first ellipse's bottom pixel is the second one's centre: left alone.
    EXPECT_EQ(get_pixel(s.d, 10, 25), 3);
}

// Over a range of radii: exact extent, mirror symmetry, one closed 8-connected
// curve that a 4-connected fill cannot cross, a single pixel thick, and every
// pixel within a pixel of the true curve.
TEST(EllipseTest, OutlinesAreClosedSymmetricAndClose) {
    constexpr int cx = 320, cy = 175;
    for (int rx = 1; rx <= 40; ++rx)
        for (int ry = 1; ry <= 40; ry += (ry < 12 ? 1 : 7)) {
            SCOPED_TRACE(testing::Message() << "rx=" << rx << " ry=" << ry);
            test_screen s;
            draw_with_radii(s.d, cx, cy, rx, ry);
            const point_set p = pixels_of_colour(s.d, 15);
            const bounds b = bounds_of(p);
            ASSERT_EQ(b.left, cx - rx);
            ASSERT_EQ(b.right, cx + rx);
            ASSERT_EQ(b.top, cy - ry);
            ASSERT_EQ(b.bottom, cy + ry);
            for (auto [x, y] : p) {
                ASSERT_TRUE(p.count({2 * cx - x, y})) << x << "," << y;
                ASSERT_TRUE(p.count({x, 2 * cy - y})) << x << "," << y;
                ASSERT_FALSE(p.count({x + 1, y}) && p.count({x, y + 1}) && p.count({x + 1, y + 1}))
                    << "2x2 block at " << x << "," << y;
                const double ax = std::abs(x - cx), ay = std::abs(y - cy);
                auto level = [&](double u, double v) { return (u * u) / (rx * rx) + (v * v) / (ry * ry); };
                ASSERT_LE(level(std::max(ax - 1, 0.0), std::max(ay - 1, 0.0)), 1.0) << x << "," << y;
                ASSERT_GE(level(ax + 1, ay + 1), 1.0) << x << "," << y;
            }
            ASSERT_TRUE(eight_connected(p));
            ASSERT_FALSE(p.count({cx, cy}));
            ASSERT_FALSE(leaks_to_border(p, cx, cy));
        }
}

TEST(EllipseTest, ArcsSelectTheOutlineByAngle) {
    constexpr int cx = 200, cy = 150, rx = 40, ry = 25;
    test_screen full_screen;
    draw_with_radii(full_screen.d, cx, cy, rx, ry);
    const point_set full = pixels_of_colour(full_screen.d, 15);

    struct arc_case {
        const char* name;
        arc_angles arc;
        bool (*keep)(int x, int y);
    };
    const arc_case cases[] = {
        {"upper right", {0, pi / 2}, [](int x, int y) { return x >= cx && y <= cy; }},
        {"right half, wrapping", {3 * pi / 2, pi / 2}, [](int x, int) { return x >= cx; }},
        {"negative start", {-pi / 2, pi / 2}, [](int x, int) { return x >= cx; }},
        {"lower half, wrapping to 0", {pi, 0}, [](int, int y) { return y >= cy; }},
        {"upper left, beyond a turn", {5 * pi / 2, pi}, [](int x, int y) { return x <= cx && y <= cy; }},
        {"left half", {pi / 2, 3 * pi / 2}, [](int x, int) { return x <= cx; }},
        {"a whole turn", {0, 2 * pi}, [](int, int) { return true; }},
        {"a whole turn from the left", {pi, 3 * pi}, [](int, int) { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_screen s;
        draw_with_radii(s.d, cx, cy, rx, ry, c.arc);
        point_set expected;
        for (auto [x, y] : full)
            if (c.keep(x, y)) expected.insert({x, y});
        EXPECT_EQ(pixels_of_colour(s.d, 15), expected);
    }
    // The quarter arc holds both of its end pixels.
    test_screen s;
    draw_with_radii(s.d, cx, cy, rx, ry, arc_angles{0, pi / 2});
    EXPECT_EQ(get_pixel(s.d, cx + rx, cy), 15);
    EXPECT_EQ(get_pixel(s.d, cx, cy - ry), 15);
}

// Pixels take the ellipse's parametric angle, not the angle seen from the centre.
TEST(EllipseTest, ArcUsesParametricAngle) {
    constexpr int cx = 320, cy = 175, rx = 100, ry = 20;
    test_screen s;
    draw_with_radii(s.d, cx, cy, rx, ry, arc_angles{pi / 4 - 0.05f, pi / 4 + 0.05f});
    const point_set p = pixels_of_colour(s.d, 15);
    ASSERT_FALSE(p.empty());
    for (auto [x, y] : p) {
        // Parametric pi/4 lies at (rx, ry) / sqrt 2; the visual angle there is far smaller.
        EXPECT_NEAR(x - cx, rx / std::sqrt(2.0), 6) << x << "," << y;
        EXPECT_NEAR(cy - y, ry / std::sqrt(2.0), 2) << x << "," << y;
    }
}

TEST(EllipseTest, ArcsAreConnectedAndStable) {
    constexpr int cx = 320, cy = 175, rx = 100, ry = 73;
    const arc_angles arcs[] = {{0.3f, 2.0f}, {5.5f, 0.7f}, {2.9f, 3.4f}, {1.0f, 6.0f}};
    for (const auto& a : arcs) {
        SCOPED_TRACE(testing::Message() << a.start << " to " << a.end);
        test_screen s, nudged;
        draw_with_radii(s.d, cx, cy, rx, ry, a);
        draw_with_radii(nudged.d, cx, cy, rx, ry, arc_angles{a.start + 0.01f, a.end - 0.01f});
        const point_set p = pixels_of_colour(s.d, 15), q = pixels_of_colour(nudged.d, 15);
        EXPECT_TRUE(eight_connected(p));
        std::vector<point> differ;
        std::set_symmetric_difference(p.begin(), p.end(), q.begin(), q.end(), std::back_inserter(differ));
        EXPECT_LE(differ.size(), 4u);
        EXPECT_TRUE(std::includes(p.begin(), p.end(), q.begin(), q.end()));
    }
}

// Part of the outline is off the page: the rest is drawn unchanged and nothing
// wraps onto another row or column.
TEST(EllipseTest, ClipsAtThePageEdges) {
    constexpr int rx = 50, ry = 36;
    test_screen reference;
    draw_with_radii(reference.d, 320, 175, rx, ry);
    const point_set full = pixels_of_colour(reference.d, 15);
    const point centres[] = {{5, 5}, {635, 345}, {-10, 175}, {320, -30}, {660, 360}};
    for (auto [cx, cy] : centres) {
        SCOPED_TRACE(testing::Message() << "centre " << cx << "," << cy);
        test_screen s;
        draw_with_radii(s.d, cx, cy, rx, ry);
        point_set expected;
        for (auto [x, y] : full) {
            const int px = x - 320 + cx, py = y - 175 + cy;
            if (px >= 0 && px < page_width && py >= 0 && py < page_height) expected.insert({px, py});
        }
        EXPECT_EQ(pixels_of_colour(s.d, 15), expected);
    }
}

TEST(EllipseTest, HugeRadiiStayExact) {
    test_screen s;
    // Wholly off the page, full and as an arc.
    draw_circle(s.d, 320, 175, 1e9f);
    draw_circle(s.d, 320, 175, 32767, drawing_colour, arc_angles{0.1f, 6.0f});
    EXPECT_TRUE(pixels_of_colour(s.d, 15).empty());

    // The rightmost tip of a 32767 circle sits on the page at (320, 175).
    draw_circle(s.d, 320 - 32767, 175, 32767, 4, std::nullopt, 1);
    const point_set p = pixels_of_colour(s.d, 4);
    EXPECT_TRUE(p.count({320, 175}));
    EXPECT_FALSE(p.count({321, 175}));
    ASSERT_FALSE(p.empty());
    for (auto [x, y] : p) {
        EXPECT_LE(x, 320);
        EXPECT_TRUE(p.count({x, 350 - y}) || 350 - y >= page_height) << x << "," << y;
    }
    // 175 rows from the tip the true curve has moved in by under half a pixel.
    EXPECT_GE(bounds_of(p).left, 319);
}

} // namespace
