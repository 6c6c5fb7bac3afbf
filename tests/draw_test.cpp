// Pixels, lines and boxes, against the rasteriser's stated facts.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "tests/test_backend.h"

namespace {

using pixel_set = std::set<std::pair<int, int>>;

// Reads the stored page directly rather than through get_pixel. A pixel drawn in colour 0 cannot
// be told from an untouched one, so drawings compared through this set need a nonzero colour.
pixel_set painted(const display& d) {
    pixel_set out;
    for (int y = 0; y < page_height; ++y)
        for (int x = 0; x < page_width; ++x)
            if (d.pages[d.active_page][y * page_width + x] != 0) out.insert({x, y});
    return out;
}

// Scanning left to right gives ascending columns, so a test can compare with a literal vector. The
// row has to be on the page: get_pixel gives -1 off it, which would count as painted.
std::vector<int> columns_on_row(const display& d, int y) {
    std::vector<int> xs;
    for (int x = 0; x < page_width; ++x)
        if (get_pixel(d, x, y) != 0) xs.push_back(x);
    return xs;
}

} // namespace

TEST(RoundToInt, NearestWithTiesToEvenHeldTo16Bits) {
    // Ties go to the even neighbour, so 0.5 and 2.5 fall while 1.5 and 3.5 rise. The last two
    // cases lie outside the 16-bit range and are held at its ends.
    const std::pair<float, int> cases[] = {
        {0.5f, 0},   {1.5f, 2},  {2.5f, 2},  {3.5f, 4},       {-0.5f, 0},        {-1.5f, -2},
        {-2.5f, -2}, {2.49f, 2}, {2.51f, 3}, {-107.0f, -107}, {40000.0f, 32767}, {-40000.0f, -32768},
    };
    for (auto [x, expected] : cases)
        EXPECT_EQ(round_to_int(x), expected) << x;
    // A negative value tells flooring from truncation, which would give 0; 639.99994f is the
    // closest float below 640.
    EXPECT_EQ(floor_value(-0.5f), -1.0f);
    EXPECT_EQ(floor_value(639.99994f), 639.0f);
}

TEST(Lines, SteepLinesRunFromTheSmallerXEnd) {
    // The body sides of a small figure: from its lower end, the left side is on
    // column 12 at row 3; the right side mirrors it on column 15.
    test_screen s;
    // The line moves 7 columns over 19 rows. Row 3 is 17 rows above the end at (6, 20), so it is
    // 17 * 7 / 19 = 6.26 columns along and lands on column 12.
    draw_line(s.d, 13, 1, 6, 20, 3);
    EXPECT_EQ(columns_on_row(s.d, 3), std::vector<int>{12});
    EXPECT_EQ(columns_on_row(s.d, 20), std::vector<int>{6});
    EXPECT_EQ(columns_on_row(s.d, 1), std::vector<int>{13});
    const pixel_set left = painted(s.d);

    test_screen reversed;
    draw_line(reversed.d, 6, 20, 13, 1, 3);
    EXPECT_EQ(painted(reversed.d), left) << "the same pixels whichever end is given first";

    test_screen right;
    draw_line(right.d, 14, 1, 21, 20, 3);
    EXPECT_EQ(columns_on_row(right.d, 3), std::vector<int>{15});
    // The mirrored ends add up to the same number, 13 + 14 and 6 + 21, hence 27 - x.
    for (auto [x, y] : left)
        EXPECT_EQ(get_pixel(right.d, 27 - x, y), 3) << x << "," << y;

    test_screen triangle;
    draw_line(triangle.d, 13, 6, 12, 9, 11);
    draw_line(triangle.d, 14, 6, 15, 9, 11);
    EXPECT_EQ(columns_on_row(triangle.d, 8), (std::vector<int>{12, 15}));
    EXPECT_EQ(columns_on_row(triangle.d, 7), (std::vector<int>{13, 14}));
}

TEST(Lines, ShallowLineStepsWhenTheErrorIsNotNegative) {
    // (0,0)-(4,2): error starts at 0, so the first step already moves down.
    test_screen s;
    draw_line(s.d, 0, 0, 4, 2, 5);
    // The true line is at 0.5 for x = 1 and at 1.5 for x = 3; both ties go down the screen, to
    // rows 1 and 2.
    EXPECT_EQ(painted(s.d), (pixel_set{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
}

TEST(Lines, BoxFormsAndOffPageSkipping) {
    test_screen box;
    draw_line(box.d, 5, 4, 2, 2, 9, line_form::box);
    EXPECT_EQ(painted(box.d),
              (pixel_set{{2, 2}, {3, 2}, {4, 2}, {5, 2}, {2, 3}, {5, 3}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}));

    test_screen filled, two_rows;
    draw_line(filled.d, 2, 2, 5, 3, 9, line_form::filled_box);
    draw_line(two_rows.d, 5, 3, 2, 2, 9, line_form::box);
    EXPECT_EQ(painted(filled.d).size(), 8u);
    EXPECT_EQ(painted(two_rows.d), painted(filled.d)) << "a two-row outline box covers all its pixels";

    test_screen clipped;
    draw_line(clipped.d, -5, -5, 3, 3, 4);
    EXPECT_EQ(painted(clipped.d), (pixel_set{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    draw_line(clipped.d, -100, 349, 1000, 349, 4);
    EXPECT_EQ(columns_on_row(clipped.d, 349).size(), 640u);
    draw_line(clipped.d, 600, 300, 700, 400, 4, line_form::filled_box);
    EXPECT_EQ(get_pixel(clipped.d, 639, 349), 4);
}

TEST(Pixels, DrawingColourAndPageBounds) {
    test_screen s;
    set_pixel(s.d, 10, 10); // the graphics mode starts with colour 15
    EXPECT_EQ(get_pixel(s.d, 10, 10), 15);
    set_colour(s.d, 6);
    draw_line(s.d, 0, 0, 3, 0);
    EXPECT_EQ(get_pixel(s.d, 3, 0), 6);
    set_pixel(s.d, 10.5f, 11.5f, 2); // rounds to (10, 12)
    EXPECT_EQ(get_pixel(s.d, 10, 12), 2);

    // The last two pairs leave the page only by rounding: -0.6 becomes -1 and 639.6 becomes 640.
    const std::pair<float, float> off_page[] = {{-1, 0}, {0, -1}, {640, 0}, {0, 350}, {-0.6f, 5}, {639.6f, 5}};
    for (auto [x, y] : off_page) {
        set_pixel(s.d, x, y, 7);
        EXPECT_EQ(get_pixel(s.d, x, y), -1) << x << "," << y;
    }
    EXPECT_EQ(get_pixel(s.d, -0.4f, 5), 0) << "-0.4 rounds onto the page";
}

TEST(Pages, DrawingGoesToTheActivePageAndSelectionResetsTheColour) {
    test_screen s;
    // The active page is given first and the visible page second, so drawing goes to page 1 while
    // page 0 is shown.
    select_pages(s.d, 1, 0);
    set_colour(s.d, 4);
    set_pixel(s.d, 1, 1);
    EXPECT_EQ(s.d.pages[1][page_width + 1], 4);
    EXPECT_EQ(s.d.pages[0][page_width + 1], 0);
    clear_screen(s.d);
    EXPECT_EQ(get_pixel(s.d, 1, 1), 0);
    select_pages(s.d, 0, 1);
    EXPECT_EQ(s.d.colour, 15);
    EXPECT_EQ(s.d.visible_page, 1);

    // Taken just before the call, so that earlier presents do not enter the comparison.
    const int presents = s.platform.presents;
    select_pages(s.d, 1, 0);
    EXPECT_EQ(s.platform.presents, presents + 1) << "a page selection shows the visible page at once";
    set_graphics_mode(s.d);
    EXPECT_EQ(s.d.active_page, 0);
    EXPECT_EQ(s.d.visible_page, 0);
}
