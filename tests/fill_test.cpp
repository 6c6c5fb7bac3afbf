// Flood fill: compared pixel for pixel with a plain 4-connected search on
// fixtures that close, leak, hold other colours or stress the span stack.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "tests/test_backend.h"

namespace {

// The reference: breadth-first over 4-neighbours, painting every pixel not of
// the drawing colour.
page reference_fill(page p, int x, int y, std::uint8_t colour) {
    auto at = [&](int px, int py) -> std::uint8_t& { return p[py * page_width + px]; };
    if (x < 0 || y < 0 || x >= page_width || y >= page_height || at(x, y) == colour) return p;
    std::vector<std::pair<int, int>> queue{{x, y}};
    at(x, y) = colour;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        auto [px, py] = queue[i];
        const std::pair<int, int> next[] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
        for (auto [nx, ny] : next)
            if (nx >= 0 && ny >= 0 && nx < page_width && ny < page_height && at(nx, ny) != colour) {
                at(nx, ny) = colour;
                queue.push_back({nx, ny});
            }
    }
    return p;
}

int differing_pixels(const page& a, const page& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

struct fill_case {
    const char* name;
    std::function<void(display&)> setup; // draws with colour 4 as the boundary
    float x, y;
    std::optional<bool> corner_painted; // whether the fill reaches (0, 0), when that is known
};

const fill_case cases[] = {
    {"closed box", [](display& d) { draw_line(d, 100, 100, 200, 150, 4, line_form::box); }, 150, 120, false},
    {"box with a one-pixel gap",
     [](display& d) {
         draw_line(d, 100, 100, 200, 150, 4, line_form::box);
         set_pixel(d, 200, 130, 0);
     },
     150, 120, true},
    {"ellipse, closed only diagonally in places", [](display& d) { draw_circle(d, 320, 175, 100, 4); }, 320, 175,
     false},
    {"flat ellipse", [](display& d) { draw_circle(d, 320, 175, 60, 4, std::nullopt, 0.03f); }, 320, 175, false},
    {"start on the boundary", [](display& d) { draw_line(d, 100, 100, 200, 150, 4, line_form::box); }, 100, 120, false},
    {"start off the page", [](display&) {}, -1, 10, false},
    {"start below the page", [](display&) {}, 10, 350, false},
    {"other colours inside and as a wall",
     [](display& d) {
         draw_line(d, 100, 100, 200, 150, 4, line_form::box);
         draw_line(d, 120, 110, 180, 140, 9, line_form::filled_box);
         draw_line(d, 150, 101, 150, 149, 2); // a wall of another colour stops nothing
         draw_line(d, 100, 100, 200, 150, 4); // corner to corner: seals the upper half diagonally
     },
     130, 125, false},
    {"empty page", [](display&) {}, 639, 349, true},
    // Odd rows are a comb with one-pixel teeth: every second row splits into
    // 320 spans at once, the worst the stack sees.
    {"comb",
     [](display& d) {
         for (int y = 1; y < page_height; y += 2)
             for (int x = 1; x < page_width; x += 2)
                 set_pixel(d, float(x), float(y), 4);
     },
     0, 0, true},
    // A serpentine: columns of the drawing colour, open alternately at the
    // top and the bottom, so every span is reached through a long detour.
    {"serpentine",
     [](display& d) {
         for (int x = 4; x < page_width; x += 4) {
             const bool open_top = (x / 4) % 2 == 0;
             draw_line(d, float(x), open_top ? 3 : 0, float(x), open_top ? 349 : 346, 4);
         }
     },
     1, 1, true},
    {"random noise",
     [](display& d) {
         std::mt19937 g(7);
         std::uniform_int_distribution<int> colour(0, 15);
         for (auto& px : d.pages[d.active_page]) {
             const int c = colour(g);
             px = std::uint8_t(c < 5 ? 4 : c); // about a third are boundary, the rest mixed
         }
         set_pixel(d, 320, 175, 0);
     },
     320, 175, std::nullopt},
};

TEST(FillTest, MatchesFourConnectedSearch) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_screen s;
        set_colour(s.d, 4);
        c.setup(s.d);
        set_colour(s.d, 4);
        const page before = s.d.pages[0];
        const page expected = reference_fill(before, round_to_int(c.x), round_to_int(c.y), 4);
        flood_fill(s.d, c.x, c.y);
        EXPECT_EQ(differing_pixels(s.d.pages[0], expected), 0);
        if (c.corner_painted) {
            EXPECT_EQ(s.d.pages[0][0] == 4, *c.corner_painted);
        }
    }
}

// The expectations the reference itself rests on, stated directly.
TEST(FillTest, ObviousOutcomes) {
    test_screen s;
    set_colour(s.d, 4);
    draw_line(s.d, 100, 100, 200, 150, 4, line_form::box);
    draw_line(s.d, 120, 110, 130, 120, 9, line_form::filled_box);
    const page before = s.d.pages[0];

    flood_fill(s.d, 100, 120); // on the boundary
    flood_fill(s.d, 640, 0);   // off the page
    EXPECT_EQ(differing_pixels(s.d.pages[0], before), 0);

    flood_fill(s.d, 150.4f, 119.6f); // rounds to (150, 120)
    // Inside: 99 x 49 pixels, the colour-9 block among them.
    EXPECT_EQ(differing_pixels(s.d.pages[0], before), 99 * 49);
    EXPECT_EQ(get_pixel(s.d, 125, 115), 4);
    EXPECT_EQ(get_pixel(s.d, 99, 120), 0);
    EXPECT_EQ(get_pixel(s.d, 150, 151), 0);
}

TEST(FillTest, PaintsOnlyTheActivePage) {
    test_screen s;
    select_pages(s.d, 1, 0);
    set_colour(s.d, 2);
    flood_fill(s.d, 10, 10);
    for (std::size_t i = 0; i < s.d.pages[1].size(); ++i)
        ASSERT_EQ(s.d.pages[1][i], 2);
    for (std::size_t i = 0; i < s.d.pages[0].size(); ++i)
        ASSERT_EQ(s.d.pages[0][i], 0);
}

// The stack is reserved when the display is made; even the comb, which
// queues the most spans, must not make it allocate.
TEST(FillTest, StackDoesNotGrowAfterStartUp) {
    test_screen s;
    const std::size_t capacity = s.d.fill_stack.capacity();
    ASSERT_GT(capacity, 0u);
    set_colour(s.d, 4);
    for (int y = 1; y < page_height; y += 2)
        for (int x = 1; x < page_width; x += 2)
            set_pixel(s.d, float(x), float(y), 4);
    flood_fill(s.d, 0, 0);
    EXPECT_EQ(s.d.fill_stack.capacity(), capacity);
    EXPECT_EQ(get_pixel(s.d, 639, 349), 4);
}

} // namespace
