// The sprite blits go through runs of opaque pixels; the page must come out
// as the entry-by-entry blit leaves it, for every kind of entry and position.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "demo_a/demo_a.h"
#include "demo_b/demo_b.h"
#include "tests/test_backend.h"

namespace {

// The blit the runs replace: each entry other than 0, on the page, through
// set_pixel.
template <class Picture>
void blit_entry_by_entry(display& d, const Picture& image, float x, float y) {
    for (std::size_t i = 0; i < image.size(); ++i)
        for (std::size_t j = 0; j < image[i].size(); ++j) {
            const float px = x + i, py = y + j, c = image[i][j];
            if (c != 0 && px > -1 && px < page_width && py > -1 && py < page_height)
                set_pixel(d, px, py, round_to_int(c));
        }
}

// Holes, runs of every length, and entries that are not plain colours:
// fractions that round to 0 (opaque, colour 0), numbers past 15, -0 and NaN.
template <class Picture>
void fill_odd_picture(Picture& image, int seed) {
    const float odd[] = {0.3f, 16, 31, -2, -0.0f, std::nanf(""), 14.6f, 2.5f};
    for (std::size_t i = 0; i < image.size(); ++i)
        for (std::size_t j = 0; j < image[i].size(); ++j) {
            const int k = int(i * 7 + j * 13 + seed) % 23;
            image[i][j] = k < 6 ? 0.0f : k < 14 ? float(k) : odd[k - 14 > 7 ? 7 : k - 14];
        }
}

const std::pair<float, float> positions[] = {
    {267, 110},  {0, 0},       {-105, 100},  {-106, 100}, {600, 100}, {639, 300}, {640, 100},
    {100, -86},  {100, 340},   {-50, -50},   {620, 330},  {-300, 20}, {20, 1000}, {267.5f, 110},
    {266.5f, 110.5f}, {-0.4f, 3}, {100.25f, -0.6f},
};

} // namespace

TEST(SpriteRuns, DemoABlitMatchesTheEntryByEntryBlit) {
    for (auto [x, y] : positions) {
        test_screen s;
        demo_a p(s.d);
        fill_odd_picture(p.sprite_image, 0);
        draw_line(s.d, 0, 0, 639, 349, 6, line_form::filled_box);
        auto expected = std::make_unique<test_screen>();
        draw_line(expected->d, 0, 0, 639, 349, 6, line_form::filled_box);
        p.sprite_x = x, p.sprite_y = y;
        draw_sprite(p);
        blit_entry_by_entry(expected->d, p.sprite_image, x, y);
        EXPECT_TRUE(s.d.pages[0] == expected->d.pages[0]) << "at " << x << "," << y;
    }
}

TEST(SpriteRuns, DemoBBlitMatchesTheEntryByEntryBlit) {
    for (auto [x, y] : positions) {
        test_screen s;
        demo_b p(s.d);
        for (int f = 0; f < frame_count; ++f) fill_odd_picture(p.frame_table[f], f);
        auto expected = std::make_unique<test_screen>();
        for (int f = 0; f < frame_count; ++f) {
            draw_sprite_frame(p, static_cast<float>(f), x + 30 * f, y);
            blit_entry_by_entry(expected->d, p.frame_table[f], x + 30 * f, y);
        }
        EXPECT_TRUE(s.d.pages[0] == expected->d.pages[0]) << "at " << x << "," << y;
    }
}

TEST(SpriteRuns, ChangesAfterCaptureAndTheDrawingColourShowAsEntries) {
    test_screen s;
    demo_a p(s.d);
    p.sprite_x = 10, p.sprite_y = 20;
    fill_odd_picture(p.sprite_image, 3);
    capture_sprite(p); // the page is blank: the picture is all 0 now
    draw_sprite(p);
    // Written after the runs were taken, by hand: the next blit must show it.
    p.sprite_image[5][7] = 12;
    p.sprite_image[6][7] = 13;
    draw_sprite(p);
    EXPECT_EQ(get_pixel(s.d, 15, 27), 12);
    EXPECT_EQ(get_pixel(s.d, 16, 27), 13);

    // An entry of -1, as capturing beyond the page gives, draws in the
    // drawing colour of the moment, blit after blit.
    p.sprite_image[0][0] = -1;
    set_colour(s.d, 5);
    draw_sprite(p);
    EXPECT_EQ(get_pixel(s.d, 10, 20), 5);
    set_colour(s.d, 11);
    draw_sprite(p);
    EXPECT_EQ(get_pixel(s.d, 10, 20), 11);
}

TEST(SpriteRuns, APictureCopiedWholeBlitsAsItsSource) {
    // The runs travel with the entries: a frame assigned from another after
    // both have been blitted draws the new entries, not its old runs.
    test_screen s;
    demo_b p(s.d);
    fill_odd_picture(p.frame_table[0], 0);
    fill_odd_picture(p.frame_table[1], 5);
    draw_sprite_frame(p, 0, 0, 0);
    draw_sprite_frame(p, 1, 0, 0);
    p.frame_table[1] = p.frame_table[0];
    auto expected = std::make_unique<test_screen>();
    blit_entry_by_entry(expected->d, p.frame_table[0], 100, 50);
    draw_sprite_frame(p, 1, 100, 50);
    for (int y = 50; y < 50 + frame_height; ++y)
        for (int x = 100; x < 100 + frame_width; ++x)
            ASSERT_EQ(get_pixel(s.d, x, y), get_pixel(expected->d, x, y)) << x << "," << y;
}

TEST(SpriteRuns, RunsOfEveryLengthCopyExactlyTheirPixels) {
    // Row n - 1 holds one run of length n in colours that change along it,
    // drawn over colour 6 at places that cut runs on either side: not a pixel
    // more or less than the pixels themselves give.
    pixel_runs runs;
    constexpr int longest = 40;
    auto colour_of = [](int n, int i) {
        const int c = 1 + (n + 3 * i) % 15;
        return c == 6 ? 7 : c;
    };
    for (int n = 1; n <= longest; ++n)
        for (int i = 0; i < n; ++i) add_run_pixel(runs, 2 + i, n - 1, colour_of(n, i));
    for (const int x : {0, 5, -3, -9, -17, -30, 600, 610, 620, 630, 637}) {
        test_screen s;
        auto expected = std::make_unique<test_screen>();
        for (display* d : {&s.d, &expected->d}) draw_line(*d, 0, 0, 639, 349, 6, line_form::filled_box);
        draw_pixel_runs(s.d, runs, x, 300);
        for (int n = 1; n <= longest; ++n)
            for (int i = 0; i < n; ++i)
                if (x + 2 + i >= 0 && x + 2 + i < page_width && 300 + n - 1 < page_height)
                    set_pixel(expected->d, x + 2 + i, 300 + n - 1, colour_of(n, i));
        EXPECT_TRUE(s.d.pages[0] == expected->d.pages[0]) << "at " << x;
    }
}
