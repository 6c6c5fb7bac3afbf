// The sprite blits go through runs of opaque pixels; the page must come out
// as the entry-by-entry blit (tests/reference) leaves it, for every kind of
// entry and position.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "demo_a/demo_a.h"
#include "demo_b/demo_b.h"
#include "tests/reference/plain_blit.h"
#include "tests/test_backend.h"

namespace {

// Holes, runs of every length, and entries that are not plain colours:
// fractions that round to 0 (opaque, colour 0), numbers past 15, -0 and NaN.
template <std::size_t Width, std::size_t Height> void fill_odd_picture(sprite_picture<Width, Height>& image, int seed) {
    const float odd[] = {0.3f, 16, 31, -2, -0.0f, std::nanf(""), 14.6f, 2.5f};
    for (std::size_t i = 0; i < Width; ++i)
        for (std::size_t j = 0; j < Height; ++j) {
            const int k = int(i * 7 + j * 13 + seed) % 23;
            image[i][j] = k < 6 ? 0.0f : k < 14 ? float(k) : odd[k - 14 > 7 ? 7 : k - 14];
        }
}

// Whole positions on the page and clipped on each side, then positions that
// are not whole: halves, where columns and rows round together (both at
// once at 0.5, 0.5), a sum that rounds to a half, fractions at the edges,
// NaN, infinity and places too far off for single precision.
const float nan = std::nanf("");
const float infinity = std::numeric_limits<float>::infinity();
const std::pair<float, float> positions[] = {
    {267, 110},       {0, 0},           {-105, 100},      {-106, 100},  {600, 100},
    {639, 300},       {640, 100},       {100, -86},       {100, 340},   {-50, -50},
    {620, 330},       {-300, 20},       {20, 1000},       {-1e6f, 0},   {267.5f, 110},
    {266.5f, 110.5f}, {0.5f, 0.5f},     {-52.5f, 300.5f}, {600.5f, 10}, {std::nextafter(0.5f, 1.0f), 3},
    {-0.4f, 3},       {100.25f, -0.6f}, {639.6f, 349.4f}, {nan, 10},    {10, nan},
    {infinity, 10},   {10, -infinity},  {2e6f, 5},        {5, -2e6f},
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
        plain_blit(expected->d, p.sprite_image, x, y);
        EXPECT_TRUE(s.d.pages[0] == expected->d.pages[0]) << "at " << x << "," << y;
    }
}

TEST(SpriteRuns, DemoBBlitMatchesTheEntryByEntryBlit) {
    for (auto [x, y] : positions) {
        test_screen s;
        demo_b p(s.d);
        for (int f = 0; f < frame_count; ++f)
            fill_odd_picture(p.frame_table[f], f);
        auto expected = std::make_unique<test_screen>();
        for (int f = 0; f < frame_count; ++f) {
            draw_sprite_frame(p, static_cast<float>(f), x + 30 * f, y);
            plain_blit(expected->d, p.frame_table[f], x + 30 * f, y);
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

TEST(SpriteRuns, DrawingColourEntriesMatchTheEntryByEntryBlit) {
    // Entries that round to -1 stand for the drawing colour of the moment,
    // which runs taken once cannot follow.
    for (auto [x, y] : {std::pair{267.0f, 110.0f}, std::pair{-20.0f, 300.0f}, std::pair{267.5f, 110.0f}})
        for (const int colour : {5, 11}) {
            test_screen s;
            demo_a p(s.d);
            fill_odd_picture(p.sprite_image, 1);
            for (int i = 0; i < sprite_width; i += 9)
                p.sprite_image[i][i % sprite_height] = i % 2 ? -1.0f : -0.6f;
            auto expected = std::make_unique<test_screen>();
            for (display* d : {&s.d, &expected->d})
                set_colour(*d, static_cast<float>(colour));
            p.sprite_x = x, p.sprite_y = y;
            draw_sprite(p);
            plain_blit(expected->d, p.sprite_image, x, y);
            EXPECT_TRUE(s.d.pages[0] == expected->d.pages[0]) << "at " << x << "," << y << " in " << colour;
        }
}

TEST(SpriteRuns, AFrameNumberOffTheTableDrawsNothing) {
    test_screen s;
    demo_b p(s.d);
    for (int f = 0; f < frame_count; ++f)
        fill_odd_picture(p.frame_table[f], f);
    for (const float frame : {-1.0f, 4.0f, 3.5f, 1e9f})
        draw_sprite_frame(p, frame, 100, 100);
    EXPECT_TRUE(s.d.pages[0] == page{}) << "3.5 rounds to 4, off the table";
    draw_sprite_frame(p, 2.5f, 100, 100); // rounds to 2
    auto expected = std::make_unique<test_screen>();
    plain_blit(expected->d, p.frame_table[2], 100, 100);
    EXPECT_TRUE(s.d.pages[0] == expected->d.pages[0]);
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
    plain_blit(expected->d, p.frame_table[0], 100, 50);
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
        for (int i = 0; i < n; ++i)
            add_run_pixel(runs, 2 + i, n - 1, colour_of(n, i));
    for (const int x : {0, 5, -3, -9, -17, -30, 600, 610, 620, 630, 637}) {
        test_screen s;
        auto expected = std::make_unique<test_screen>();
        for (display* d : {&s.d, &expected->d})
            draw_line(*d, 0, 0, 639, 349, 6, line_form::filled_box);
        draw_pixel_runs(s.d, runs, x, 300);
        for (int n = 1; n <= longest; ++n)
            for (int i = 0; i < n; ++i)
                if (x + 2 + i >= 0 && x + 2 + i < page_width && 300 + n - 1 < page_height)
                    set_pixel(expected->d, x + 2 + i, 300 + n - 1, colour_of(n, i));
        EXPECT_TRUE(s.d.pages[0] == expected->d.pages[0]) << "at " << x;
    }
}
