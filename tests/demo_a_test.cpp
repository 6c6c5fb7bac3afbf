// Demo A's steering, sprite capture and transparent, clipped blit.
#include <gtest/gtest.h>

#include "demo_a/demo_a.h"
#include "platform/headless/headless_backend.h"
#include "tests/test_backend.h"

namespace {

// A demo_a on a test screen that has not been through start_demo, so a test sets the key, position
// and image itself. s must stay declared before p: members are initialised in declaration order,
// and p is built from s.d.
struct demo_a_fixture {
    test_screen s;
    demo_a p{s.d};
};

} // namespace

// A key moves the sprite by 2, and a bound refuses the whole move: "7" at -107,110 changes neither
// coordinate, though y alone had room. For the straight keys the rows come in pairs, the last move
// that is allowed and the position where it stops: "8" goes from -86 to -88 and then stands.
TEST(SteerSprite, MovesOnceWithinTheBounds) {
    // The length 2 is needed because the first character is NUL. Without it the string would end
    // there and the case would only repeat the empty key.
    const std::string up_arrow("\0\x48", 2);
    const struct {
        std::string key;
        float x, y;
        float expected_x, expected_y;
    } cases[] = {
        {"8", 267, -86, 267, -88},   {"8", 267, -88, 267, -88},   {"2", 267, 348, 267, 350},
        {"2", 267, 350, 267, 350},   {"4", -105, 110, -107, 110}, {"4", -107, 110, -107, 110},
        {"6", 639, 110, 641, 110},   {"6", 641, 110, 641, 110},   {"7", -107, 110, -107, 110},
        {"7", 267, 110, 265, 108},   {"9", 267, 110, 269, 108},   {"3", 267, 110, 269, 112},
        {"1", 267, 110, 265, 112},   {"9", 641, 0, 641, 0},       {"3", 267, 350, 267, 350},
        {"1", -107, 348, -107, 348}, {"", 267, 110, 267, 110},    {"5", 267, 110, 267, 110},
        {"0", 267, 110, 267, 110},   {"a", 267, 110, 267, 110},   {up_arrow, 267, 110, 267, 110},
    };
    for (const auto& c : cases) {
        demo_a_fixture f;
        f.p.key = c.key;
        f.p.sprite_x = c.x;
        f.p.sprite_y = c.y;
        steer_sprite(f.p);
        EXPECT_EQ(f.p.sprite_x, c.expected_x) << "key \"" << c.key << "\" at " << c.x << "," << c.y;
        EXPECT_EQ(f.p.sprite_y, c.expected_y) << "key \"" << c.key << "\" at " << c.x << "," << c.y;
    }

    // Both coordinates are at their limits here, where "1" would be refused, yet Escape must still
    // end the program.
    demo_a_fixture off_screen;
    off_screen.p.sprite_x = -107;
    off_screen.p.sprite_y = 350;
    off_screen.p.key = escape_key;
    EXPECT_THROW(steer_sprite(off_screen.p), program_ended);
}

// start_demo takes the Space, then each pass reads one key: "8" takes y from 110 to 108, "6" takes
// x from 267 to 269. The third pass reads an empty key and the sprite stays, so a key acts for a
// single pass.
TEST(SteerSprite, KeysTypedInABurstMoveInSeparateFrames) {
    headless_backend platform(1000);
    display d(platform);
    for (const char* k : {" ", "8", "6"})
        push_key(d, k);
    demo_a p(d);
    start_demo(p);
    run_pass(p);
    EXPECT_EQ(p.sprite_x, 267);
    EXPECT_EQ(p.sprite_y, 108);
    run_pass(p);
    EXPECT_EQ(p.sprite_x, 269);
    EXPECT_EQ(p.sprite_y, 108);
    run_pass(p);
    EXPECT_EQ(p.key, "");
    EXPECT_EQ(p.sprite_x, 269);

    // Escape ends the frame before the page toggle and before any drawing.
    push_key(d, escape_key);
    // These are copies taken before the ending pass, so a toggle or a drawn pixel would show as a
    // difference afterwards.
    const float page = p.page;
    const auto drawn = d.pages;
    EXPECT_THROW(run_pass(p), program_ended);
    EXPECT_EQ(p.page, page);
    EXPECT_EQ(d.pages, drawn);
    EXPECT_EQ(d.mode, screen_mode::text) << "the text screen returns";
}

TEST(Sprite, CaptureReadsTheRectangleAndTheBlitClipsAndSkipsColourZero) {
    demo_a_fixture f;
    f.p.sprite_x = 267;
    f.p.sprite_y = 110;
    // A marker in each corner of the rectangle, one just outside it, and a
    // colour-0 hole in the middle of a filled block.
    set_pixel(f.s.d, 267, 110, 1);
    set_pixel(f.s.d, 372, 110, 2);
    set_pixel(f.s.d, 267, 196, 4);
    set_pixel(f.s.d, 372, 196, 5);
    // Column 373 is one past the last captured, 267 + 105. A capture shifted right by one would
    // put this 9 where entry [105][86] must be 5.
    set_pixel(f.s.d, 373, 196, 9);
    draw_line(f.s.d, 300, 140, 320, 160, 10, line_form::filled_box);
    // The image is indexed by column, then row, relative to the corner: 310 - 267 = 43 and 150 -
    // 110 = 40, hence entry [43][40] below, and screen pixel 143,90 after the blit to 100,50.
    set_pixel(f.s.d, 310, 150, 0);
    capture_sprite(f.p);
    EXPECT_EQ(f.p.sprite_image[0][0], 1);
    EXPECT_EQ(f.p.sprite_image[105][0], 2);
    EXPECT_EQ(f.p.sprite_image[0][86], 4);
    EXPECT_EQ(f.p.sprite_image[105][86], 5);
    EXPECT_EQ(f.p.sprite_image[43][40], 0);

    // Over a page of colour 6 the blit shows the captured colours and leaves
    // colour 0 untouched.
    draw_line(f.s.d, 0, 0, 639, 349, 6, line_form::filled_box);
    f.p.sprite_x = 100;
    f.p.sprite_y = 50;
    draw_sprite(f.p);
    EXPECT_EQ(get_pixel(f.s.d, 100, 50), 1);
    EXPECT_EQ(get_pixel(f.s.d, 205, 136), 5);
    EXPECT_EQ(get_pixel(f.s.d, 143, 90), 6) << "the hole shows what lies below";
    EXPECT_EQ(get_pixel(f.s.d, 142, 90), 10);
    EXPECT_EQ(get_pixel(f.s.d, 101, 50), 6);
}

TEST(Sprite, ClippingAtTheScreenEdges) {
    // Every image entry non-zero, so the drawn area is exactly what clipping keeps.
    const struct {
        float x, y;
        // An empty area is marked by the columns alone, 1 and 0. At x = -105 the last image
        // column, 105, still lands on screen column 0.
        int first_column, last_column, first_row, last_row; // on the screen; first > last: nothing
    } cases[] = {
        {-105, 100, 0, 0, 100, 186}, {-107, 100, 1, 0, 0, 0},        {639, 100, 639, 639, 100, 186},
        {641, 100, 1, 0, 0, 0},      {300, 348, 300, 405, 348, 349}, {300, 350, 1, 0, 0, 0},
        {300, -88, 1, 0, 0, 0},      {300, -86, 300, 405, 0, 0},     {-50, -50, 0, 55, 0, 36},
    };
    for (const auto& c : cases) {
        demo_a_fixture f;
        for (int i = 0; i < sprite_width; ++i)
            f.p.sprite_image[i].fill(12);
        f.p.sprite_x = c.x;
        f.p.sprite_y = c.y;
        draw_sprite(f.p);
        int drawn = 0;
        for (int y = 0; y < page_height; ++y)
            for (int x = 0; x < page_width; ++x)
                if (get_pixel(f.s.d, x, y) == 12) {
                    ++drawn;
                    EXPECT_TRUE(x >= c.first_column && x <= c.last_column && y >= c.first_row && y <= c.last_row)
                        << c.x << "," << c.y << ": " << x << "," << y;
                }
        // Drawn pixels that all lie inside the area and number as many as it holds must fill it.
        // At -50,-50 that is 56 columns by 37 rows, 2072 pixels.
        const int expected =
            c.first_column > c.last_column ? 0 : (c.last_column - c.first_column + 1) * (c.last_row - c.first_row + 1);
        EXPECT_EQ(drawn, expected) << c.x << "," << c.y;
    }
}
