// Demo B: the four drawing steps, the sprite frames taken from them, the
// clipped transparent blit, the held-key steering and the pass order.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "demo_b/demo_b.h"
#include "tests/test_backend.h"

namespace {

// Colour numbers as one hex digit each, "." for 0.
char colour_char(int c) {
    // The mask keeps the index within the sixteen digits. A value of 16 would print as "0", which
    // still differs from the "." of a real 0.
    return c == 0 ? '.' : "0123456789abcdef"[c & 15];
}

// Turns a frame into rows of text that can be compared with a picture. The frame is indexed by
// column, then row, and the strings the other way round, so the indices swap on the way. Entries
// are floats and are rounded to whole colour numbers first.
std::vector<std::string> frame_picture(const sprite_frame& f) {
    std::vector<std::string> rows(frame_height, std::string(frame_width, ' '));
    for (int j = 0; j < frame_width; ++j)
        for (int i = 0; i < frame_height; ++i)
            rows[i][j] = colour_char(round_to_int(f[j][i]));
    return rows;
}

// The steps run on one page in order, as at start-up.
struct artwork {
    // s must come before p, which is built from its display. Nothing here runs start_demo, so the
    // page holds just what the drawing steps put there.
    test_screen s;
    demo_b p{s.d};
    void draw_through(int last) {
        for (int step = 1; step <= last; ++step)
            draw_frame_art(p, step);
    }
};

// A program past its start-up: the title page left with the Space bar.
struct started {
    // Each of these three members is built from the one before it, so their order matters.
    test_backend platform;
    display d{platform};
    demo_b p{d};
    // The Space goes into the buffer first because the title page takes the first key. Keys in
    // type_ahead queue behind it and are still waiting when the first pass reads the keyboard.
    explicit started(const std::vector<std::string>& type_ahead = {}) {
        push_key(d, " ");
        for (const std::string& k : type_ahead)
            push_key(d, k);
        start_demo(p);
    }
};

// The colours the frames may contain, with 0 for the transparent entries. Colour 5 is absent,
// which lets a later test use it as a mark of its own.
const std::set<int> art_colours = {0, 3, 4, 6, 11, 14};

} // namespace

// Pictures checked by hand against the drawing tables, operation by operation.
TEST(FrameArt, TheFourFramesAreTheDrawnPictures) {
    // Each picture has 27 rows of 26 characters, one character per pixel. String index 0 of row 0
    // is the top left of the captured block, which lies on screen row 1, not 0.
    const std::vector<std::string> frame_0 = {
        "............33............", "............33............", "...........3333...........",
        "...........3333...........", "...........3333...........", "..........33bb33..........",
        "33........33bb33........33", "33.......33bbbb33.......33", "33.......33bbbb33.......33",
        "33bbbbbbb33333333bbbbbbb33", "33bbbbbb3333333333bbbbbb33", "33bbbbbb3333333333bbbbbb33",
        "33bbbbbb3333333333bbbbbb33", "33bbbbb333333333333bbbbb33", "33.....333333333333.....33",
        "33....33333333333333....33", "33....33333333333333....33", "......33333333333333......",
        ".....3333333333333333.....", ".....3333333333333333.....", ".......bbbbb..bbbbb.......",
        ".......bbbbb..bbbbb.......", ".........4......4.........", "........4.4....4.4........",
        ".........4......4.........", "..........................", "..........................",
    };
    // Frame 1 is taken from the same block after step 2, so it differs from frame 0 only in block
    // rows 22 to 26, which are screen rows 23 to 27.
    std::vector<std::string> frame_1 = frame_0;
    frame_1[22] = ".........e......e.........";
    frame_1[23] = "........e.e....e.e........";
    frame_1[24] = "........e4e....e4e........";
    frame_1[25] = "........e.e....e.e........";
    frame_1[26] = ".........e......e.........";
    const std::vector<std::string> frame_3 = {
        "...........33.............", "...........33.............", "...........333............",
        "...........333............", "..........3333............", ".333......33b3............",
        ".333......33b33...........", ".333......33bb3......33...", ".333bbbbb.33bb3......33...",
        ".333bbbbbb33333bb....33...", ".333bbbbb3333333bbbbbb3...", ".333bbbbb3333333bbbbbb3...",
        ".333bbbbb3333333bbbbbb3...", ".333bbbbb3333333b....33...", ".333bbbbb33333333....33...",
        ".333.....33333333....33...", ".333....333333333.........", ".333....333333333.........",
        "........3333333333........", "........3333333333........", ".........bbbb.bbb.........",
        ".........bbbb.bbb.........", "..........e....6..........", ".........e.e..6.6.........",
        ".........e.e..6.6.........", ".........e.e..6.6.........", "..........e....6..........",
    };
    started run;
    EXPECT_EQ(frame_picture(run.p.frame_table[0]), frame_0);
    EXPECT_EQ(frame_picture(run.p.frame_table[1]), frame_1);
    EXPECT_EQ(frame_picture(run.p.frame_table[3]), frame_3);
    // Frame 2 is frame 3 mirrored: block column u against 23 - u.
    for (int u = 0; u < frame_width; ++u)
        for (int i = 0; i < frame_height; ++i) {
            // Frame 3 starts at screen column 62 and frame 2 at 92, and the figures mirror as x
            // against 177 - x. Block column u is screen column 92 + u, whose partner 85 - u is
            // block column 23 - u of frame 3. For u = 24 and 25 the partner lies left of that
            // block, so those columns must be empty.
            const float mirrored = u <= 23 ? run.p.frame_table[3][23 - u][i] : 0.0f;
            EXPECT_EQ(run.p.frame_table[2][u][i], mirrored) << u << "," << i;
        }
    for (const sprite_frame& f : run.p.frame_table)
        for (int u = 0; u < frame_width; ++u)
            for (float c : f[u])
                EXPECT_TRUE(art_colours.count(round_to_int(c))) << c << ": no colour 8, or any other";
}

// The axis runs between columns 13 and 14, so x pairs with 27 - x: 1 with 26, 13 with 14. Symmetry
// would also hold for a page wrong on both sides alike, or blank, so the pixel table pins down
// actual colours. The zeros at 11,3 and 16,3 show that the body's fill stays between its sides.
TEST(FrameArt, StepOneIsSymmetricWithBothFillsInside) {
    artwork a;
    a.draw_through(1);
    for (int y = 0; y <= 28; ++y)
        for (int x = 1; x <= 26; ++x)
            EXPECT_EQ(get_pixel(a.s.d, x, y), get_pixel(a.s.d, 27 - x, y)) << x << "," << y;

    // Row 3: the body between its sides at 12 and 15, filled by operation 6.
    // Row 8: the small triangle between 12 and 15, filled by operation 16, in
    // the body. (13,14): the cross bar does not show through the body.
    const struct {
        int x, y, colour;
    } pixels[] = {
        {11, 3, 0},  {12, 3, 3},  {13, 3, 3},  {14, 3, 3}, {15, 3, 3},  {16, 3, 0}, {11, 8, 3},  {12, 8, 11},
        {13, 8, 11}, {14, 8, 11}, {15, 8, 11}, {16, 8, 3}, {13, 14, 3}, {13, 5, 3}, {10, 12, 3}, {5, 12, 11},
    };
    for (auto [x, y, colour] : pixels)
        EXPECT_EQ(get_pixel(a.s.d, x, y), colour) << x << "," << y;
}

// Step 1 has already put colour 4 at 10,25 and 17,25. Step 2 draws its outlines in 14 around those
// points, and the centres must keep their red.
TEST(FrameArt, StepTwoKeepsTheRedCentres) {
    artwork a;
    a.draw_through(2);
    for (int cx : {10, 17}) {
        EXPECT_EQ(get_pixel(a.s.d, cx, 25), 4) << cx;
        for (auto [dx, dy] : {std::pair{0, -2}, {0, 2}, {-1, 0}, {1, 0}, {-1, -1}, {1, 1}})
            EXPECT_EQ(get_pixel(a.s.d, cx + dx, 25 + dy), 14) << cx + dx << "," << 25 + dy;
    }
}

TEST(FrameArt, StepFourMirrorsStepThree) {
    artwork a;
    a.draw_through(4);
    // Two blank areas would mirror each other too, so one coloured pixel is checked before the
    // comparison.
    EXPECT_EQ(get_pixel(a.s.d, 67, 12), 11) << "the leaning figure is drawn";
    for (int y = 0; y <= 30; ++y)
        for (int x = 62; x <= 87; ++x)
            EXPECT_EQ(get_pixel(a.s.d, x, y), get_pixel(a.s.d, 177 - x, y)) << x << "," << y;
}

TEST(FrameArt, EachStepPaintsExactlyItsArea) {
    // Screen columns and rows, both ends included. The steps build on one page, so each row
    // describes what changes when its step follows the earlier ones.
    const struct {
        int step, left, right, top, bottom;
    } areas[] = {{1, 1, 26, 1, 25}, {2, 9, 18, 23, 27}, {3, 63, 84, 1, 27}, {4, 93, 114, 1, 27}};
    artwork a;
    for (const auto& area : areas) {
        // A copy of the page before the step. The box is taken from pixels whose colour changed,
        // so one repainted in the colour it already had does not count.
        const page before = a.s.d.pages[0];
        draw_frame_art(a.p, area.step);
        // The edges start reversed, beyond the page on both sides. The first changed pixel sets
        // all four, and a step that changes nothing leaves values that match no expected area.
        int left = page_width, right = -1, top = page_height, bottom = -1;
        for (int y = 0; y < page_height; ++y)
            for (int x = 0; x < page_width; ++x)
                if (a.s.d.pages[0][y * page_width + x] != before[y * page_width + x]) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        EXPECT_EQ(left, area.left) << "step " << area.step;
        EXPECT_EQ(right, area.right) << "step " << area.step;
        EXPECT_EQ(top, area.top) << "step " << area.step;
        EXPECT_EQ(bottom, area.bottom) << "step " << area.step;
    }
}

TEST(FrameArt, TheDrawingColourCarriesIntoTheNextStep) {
    // Step 3 draws its cross bar, and step 4 its bar tips, in whatever colour
    // the step before left; at start-up that is 11 and 3.
    const struct { int step, x, y; } first_drawn[] = {{3, 66, 9}, {3, 67, 12}, {4, 93, 8}, {4, 114, 18}};
    for (const auto& t : first_drawn) {
        artwork a;
        // No step uses colour 5 itself, so finding it afterwards proves the pixel was drawn before
        // the step chose a colour of its own.
        set_colour(a.s.d, 5);
        draw_frame_art(a.p, t.step);
        EXPECT_EQ(get_pixel(a.s.d, t.x, t.y), 5) << "step " << t.step << " at " << t.x << "," << t.y;
    }
    artwork a;
    const int left_after[] = {11, 11, 3, 3};
    for (int step = 1; step <= 4; ++step) {
        draw_frame_art(a.p, step);
        EXPECT_EQ(a.s.d.colour, left_after[step - 1]) << "after step " << step;
    }
}

TEST(SpriteFrames, CaptureTakesItsBlockColumnByColumnFromRowOne) {
    test_screen s;
    demo_b p(s.d);
    // The result is 1 to 15, never 0, so an entry the capture missed stands out. One column over
    // changes the colour by 3 and one row over by 1, modulo 15, so a block shifted by a pixel
    // either way fails.
    auto colour_at = [](int x, int y) { return 1 + (3 * x + y) % 15; };
    for (int y = 0; y <= 30; ++y)
        for (int x = 0; x <= 130; ++x)
            set_pixel(s.d, x, y, colour_at(x, y));
    const struct { int frame, left; } captures[] = {{0, 1}, {3, 62}, {2, 92}};
    for (auto [frame, left] : captures) {
        capture_frame(p, frame, left);
        for (int j = 0; j < frame_width; ++j)
            for (int i = 0; i < frame_height; ++i)
                ASSERT_EQ(p.frame_table[frame][j][i], colour_at(left + j, 1 + i)) << frame << ": " << j << "," << i;
    }
    // A capture writes to its own frame alone, and frames start out as zeros.
    for (int j = 0; j < frame_width; ++j)
        for (float c : std::as_const(p.frame_table[1])[j])
            EXPECT_EQ(c, 0) << "frame 1 was not captured";
}

TEST(SpriteFrames, StartUpCapturesEachStepInTurn) {
    started run;
    const auto& f = run.p.frame_table;
    // The top of the body, on block row 0.
    EXPECT_EQ(f[0][12][0], 3);
    EXPECT_EQ(f[0][13][0], 3);
    EXPECT_EQ(f[0][11][0], 0);
    EXPECT_EQ(f[3][11][0], 3);
    EXPECT_EQ(f[3][12][0], 3);
    EXPECT_EQ(f[2][11][0], 3);
    EXPECT_EQ(f[2][12][0], 3);
    // Frames 0 and 1 share a block and differ only where step 2 painted.
    for (int j = 0; j < frame_width; ++j)
        for (int i = 0; i < frame_height; ++i) {
            // Step 2 paints screen columns 9 to 18 from row 23 down. The block starts at column 1
            // and row 1, which gives block columns 8 to 17 and rows from 22.
            const bool step_two = j >= 8 && j <= 17 && i >= 22;
            if (!step_two) {
                EXPECT_EQ(f[0][j][i], f[1][j][i]) << j << "," << i;
            }
        }
    // Entry [9][26] is screen pixel 10,27, the lowest point of the outline step 2 draws. Frame 0
    // was captured before that step, so it has 0 there.
    EXPECT_EQ(f[1][9][26], 14) << "screen row 27 is the last captured";
    EXPECT_EQ(f[0][9][26], 0);
    // The page keeps the pictures until the frame loop clears it.
    for (int j = 0; j < frame_width; ++j)
        for (int i = 0; i < frame_height; ++i) {
            // Frame 0 is left out of this comparison: step 2 has since painted over part of its
            // block on the page.
            EXPECT_EQ(f[1][j][i], get_pixel(run.d, 1 + j, 1 + i));
            EXPECT_EQ(f[3][j][i], get_pixel(run.d, 62 + j, 1 + i));
            EXPECT_EQ(f[2][j][i], get_pixel(run.d, 92 + j, 1 + i));
        }
}

// The cases stand on either side of each edge. At x = -26 the last column, 25, falls on -1 and
// nothing shows. At -25,-26 just one pixel is left: entry [25][26] lands on 0,0 with colour 1 +
// (25 + 52) % 15 = 3.
TEST(SpriteFrames, DrawingClipsToThePage) {
    // Every entry non-zero and telling its own column and row apart.
    auto entry = [](int j, int i) { return 1 + (j + 2 * i) % 15; };
    const struct {
        float x, y;
        int left, right, top, bottom; // screen area expected, left > right for none
    } cases[] = {
        {300, 100, 300, 325, 100, 126}, {631, 100, 631, 639, 100, 126}, {-19, 100, 0, 6, 100, 126},
        {300, -20, 300, 325, 0, 6},     {300, 340, 300, 325, 340, 349}, {-27, 100, 1, 0, 0, 0},
        {641, 100, 1, 0, 0, 0},         {300, -27, 1, 0, 0, 0},         {300, 351, 1, 0, 0, 0},
        {-26, 100, 1, 0, 0, 0},         {640, 100, 1, 0, 0, 0},         {-25, -26, 0, 0, 0, 0},
    };
    for (const auto& t : cases) {
        test_screen s;
        demo_b p(s.d);
        for (int j = 0; j < frame_width; ++j)
            for (int i = 0; i < frame_height; ++i)
                p.frame_table[1][j][i] = static_cast<float>(entry(j, i));
        draw_sprite_frame(p, 1, t.x, t.y);
        for (int y = 0; y < page_height; ++y)
            for (int x = 0; x < page_width; ++x) {
                // With left 1 and right 0 no column satisfies both tests, so the whole page is
                // expected to stay 0.
                const bool inside = x >= t.left && x <= t.right && y >= t.top && y <= t.bottom;
                const int expected = inside ? entry(x - int(t.x), y - int(t.y)) : 0;
                ASSERT_EQ(get_pixel(s.d, x, y), expected) << "at " << t.x << "," << t.y << ": pixel " << x << "," << y;
            }
    }
}

// The entries alternate between 0 and 12 like a chessboard, so each transparent one has drawn
// neighbours, and the colour 9 beneath must show through it.
TEST(SpriteFrames, ColourZeroEntriesLeaveThePageAsItWas) {
    test_screen s;
    demo_b p(s.d);
    for (int j = 0; j < frame_width; ++j)
        for (int i = 0; i < frame_height; ++i)
            p.frame_table[2][j][i] = (i + j) % 2 ? 0.0f : 12.0f;
    draw_line(s.d, 0, 0, 639, 349, 9, line_form::filled_box);
    draw_sprite_frame(p, 2, 50, 60);
    for (int j = 0; j < frame_width; ++j)
        for (int i = 0; i < frame_height; ++i)
            EXPECT_EQ(get_pixel(s.d, 50 + j, 60 + i), (i + j) % 2 ? 9 : 12) << j << "," << i;
}

namespace {

// Steering from the start position, one pass per call.
struct steering {
    test_screen s;
    demo_b p{s.d};
    // The position start-up gives the sprite, set directly so that no title page has to be left
    // first and the key buffer is empty.
    steering() {
        p.sprite_x = 307;
        p.sprite_y = 161;
    }
    // Types the key, if any, and runs one pass's steering; the frame shown.
    int pass(const std::string& key = "") {
        // An empty key types nothing, so the pass reads an empty buffer and goes on with the key
        // held from before.
        if (!key.empty()) push_key(s.d, key);
        steer_and_pick_frame(p);
        return round_to_int(p.shown_frame);
    }
};

// Two characters with a leading NUL, so the length has to be given; otherwise the string would be
// empty and mean no key at all.
const std::string arrow_up("\0H", 2);

} // namespace

// Leftward moves, diagonals included, are refused from x = -26 and after frame 3; rightward ones
// from x = 640 and after frame 2. "8" and "2" ignore the last frame and heed just y. The position
// is tested before the step, so "4" at -25 still moves and ends at -27. A refused diagonal moves
// on neither axis.
TEST(Steering, EachKeyMovesWithinItsBoundsAndPicksItsFrame) {
    // step_phase is 1, so a pass that picks no frame of its own shows frame 1.
    const struct {
        std::string key;
        float x, y, last_frame;
        int dx, dy, frame;
    } cases[] = {
        {"4", 100, 100, 0, -2, 0, 2},  {"4", -25, 100, 0, -2, 0, 2}, {"4", -26, 100, 0, 0, 0, 1},
        {"4", 100, 100, 3, 0, 0, 1},   {"4", 100, 100, 2, -2, 0, 2},

        {"6", 100, 100, 0, 2, 0, 3},   {"6", 639, 100, 0, 2, 0, 3},  {"6", 640, 100, 0, 0, 0, 1},
        {"6", 100, 100, 2, 0, 0, 1},   {"6", 100, 100, 3, 2, 0, 3},

        {"7", 100, 100, 0, -2, -2, 2}, {"7", 100, -27, 0, 0, 0, 1},  {"7", -26, 100, 0, 0, 0, 1},
        {"7", -27, 161, 0, 0, 0, 1},   {"7", 100, 100, 3, 0, 0, 1},

        {"9", 100, 100, 0, 2, -2, 3},  {"9", 100, -27, 0, 0, 0, 1},  {"9", 640, 100, 0, 0, 0, 1},
        {"9", 100, 100, 2, 0, 0, 1},

        {"3", 100, 100, 0, 2, 2, 3},   {"3", 100, 350, 0, 0, 0, 1},  {"3", 640, 100, 0, 0, 0, 1},
        {"3", 100, 100, 2, 0, 0, 1},

        {"1", 100, 100, 0, -2, 2, 2},  {"1", 100, 350, 0, 0, 0, 1},  {"1", -26, 100, 0, 0, 0, 1},
        {"1", 100, 100, 3, 0, 0, 1},

        {"8", 100, 100, 0, 0, -2, 1},  {"8", 100, -25, 0, 0, -2, 1}, {"8", 100, -27, 0, 0, 0, 1},
        {"8", 100, 100, 3, 0, -2, 1},

        {"2", 100, 100, 0, 0, 2, 1},   {"2", 100, 349, 0, 0, 2, 1},  {"2", 100, 350, 0, 0, 0, 1},
        {"2", 100, 100, 2, 0, 2, 1},

        {"5", 100, 100, 0, 0, 0, 1},   {"a", 100, 100, 3, 0, 0, 1},  {arrow_up, 100, 100, 2, 0, 0, 1},
    };
    for (const auto& t : cases) {
        steering s;
        s.p.sprite_x = t.x;
        s.p.sprite_y = t.y;
        s.p.last_frame = t.last_frame;
        s.p.step_phase = 1;
        const std::string at = "\"" + t.key + "\" at " + std::to_string(int(t.x)) + "," + std::to_string(int(t.y)) +
                               " after frame " + std::to_string(int(t.last_frame));
        EXPECT_EQ(s.pass(t.key), t.frame) << at;
        EXPECT_EQ(s.p.sprite_x, t.x + t.dx) << at;
        EXPECT_EQ(s.p.sprite_y, t.y + t.dy) << at;
        // The key becomes the held key even when its move was refused or it has no move at all, as
        // with "5".
        EXPECT_EQ(s.p.held_key, t.key) << at;
        // last_frame records what was shown, not what was asked for. A refused turn therefore
        // leaves 0 or 1 here, which no longer blocks the next pass.
        EXPECT_EQ(s.p.last_frame, t.frame) << at;
        // The phase flips from 1 to 0 on passes that show frame 2 or 3 as well, not just on those
        // that take their frame from it.
        EXPECT_EQ(s.p.step_phase, 0) << at;
    }
}

// The phase starts at 0, so the first pass shows frame 0, the second frame 1, and so on.
TEST(Steering, WithoutKeysFramesAlternateAndTheSpriteStays) {
    steering s;
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(s.pass(), n % 2) << "pass " << n;
        EXPECT_EQ(s.p.sprite_x, 307);
        EXPECT_EQ(s.p.sprite_y, 161);
        EXPECT_EQ(s.p.held_key, "");
    }
}

TEST(Steering, OneFourWalksOffTheLeftEdgeThenStands) {
    steering s;
    int passes = 0;
    // The key is typed for the first pass and cleared after it, so the rest of the walk relies on
    // the held key. The limit of 1000 ends the loop if the sprite stops short of the edge.
    for (std::string key = "4"; s.p.sprite_x > -27 && passes < 1000; key.clear(), ++passes) {
        const float x = s.p.sprite_x;
        ASSERT_EQ(s.pass(key), 2) << "pass " << passes;
        ASSERT_EQ(s.p.sprite_x, x - 2);
    }
    // From 307 to -27 is 334 columns, at 2 a pass 167 passes. The last step starts at -25, which
    // is still within the bound.
    EXPECT_EQ(passes, 167);
    EXPECT_EQ(s.p.sprite_x, -27);
    int previous = 2;
    for (int n = 0; n < 4; ++n) {
        const int frame = s.pass();
        EXPECT_TRUE(frame == 0 || frame == 1) << frame;
        EXPECT_NE(frame, previous);
        previous = frame;
        EXPECT_EQ(s.p.sprite_x, -27);
        EXPECT_EQ(s.p.sprite_y, 161);
        EXPECT_EQ(s.p.held_key, "4") << "an empty read never clears the held key";
    }
}

// A key without a move still replaces the held "4", so the walk ends on the pass that reads it and
// does not resume on the empty reads after. The two passes before it took x from 307 to 303.
TEST(Steering, AKeyOutsideTheTableStopsTheWalk) {
    for (const std::string& key : {std::string("5"), std::string("q"), arrow_up}) {
        steering s;
        s.pass("4");
        s.pass();
        ASSERT_EQ(s.p.sprite_x, 303);
        for (int n = 0; n < 4; ++n) {
            EXPECT_LE(s.pass(n == 0 ? key : ""), 1) << "pass " << n << " after " << key.size() << "-character key";
            EXPECT_EQ(s.p.sprite_x, 303);
            EXPECT_EQ(s.p.held_key, key);
        }
    }
}

// Walking left shows frame 2, and a rightward key is refused straight after it. That pass shows 0
// or 1 instead, so the next one accepts the same key, now held, without it being typed again. For
// "4" then "9" the sprite waits at 303,161, then goes to 305,159, 307,157 and 309,155.
TEST(Steering, AReversalWaitsOnePass) {
    const struct {
        std::string walk, back;
        int dx, dy, frame;
    } cases[] = {
        {"4", "6", 2, 0, 3},  {"4", "9", 2, -2, 3},  {"4", "3", 2, 2, 3},
        {"6", "4", -2, 0, 2}, {"6", "7", -2, -2, 2}, {"6", "1", -2, 2, 2},
    };
    for (const auto& t : cases) {
        steering s;
        s.pass(t.walk);
        s.pass();
        const float x = s.p.sprite_x, y = s.p.sprite_y;
        const int refused = s.pass(t.back);
        EXPECT_TRUE(refused == 0 || refused == 1) << t.walk << " then " << t.back << ": " << refused;
        EXPECT_EQ(s.p.sprite_x, x);
        EXPECT_EQ(s.p.sprite_y, y);
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(s.pass(), t.frame) << t.walk << " then " << t.back;
            EXPECT_EQ(s.p.sprite_x, x + n * t.dx);
            EXPECT_EQ(s.p.sprite_y, y + n * t.dy);
        }
    }
}

// "8" does not look at the last frame, so there is no waiting pass: y goes to 159 on the very pass
// that reads the key. It picks no frame of its own, so the walking frame 2 gives way to 0 and 1 in
// turn.
TEST(Steering, UpWhileWalkingLeftMovesAtOnceWithFramesAlternating) {
    steering s;
    s.pass("4");
    s.pass();
    ASSERT_EQ(s.p.sprite_x, 303);
    int previous = 2;
    for (int n = 1; n <= 4; ++n) {
        const int frame = s.pass(n == 1 ? "8" : "");
        EXPECT_TRUE(frame == 0 || frame == 1) << frame;
        EXPECT_NE(frame, previous);
        previous = frame;
        EXPECT_EQ(s.p.sprite_x, 303);
        EXPECT_EQ(s.p.sprite_y, 161 - 2 * n);
    }
}

TEST(Steering, EscapeEndsTheProgramWhateverIsHeld) {
    for (const std::string held : {"", "4", "6", "8", "5"}) {
        steering s;
        s.pass(held);
        // Saved after the first pass, so the held key's own move is already counted. Escape must
        // end the next pass before another move, before the phase flips and before it becomes the
        // held key itself.
        const float x = s.p.sprite_x, y = s.p.sprite_y, phase = s.p.step_phase;
        push_key(s.s.d, escape_key);
        EXPECT_THROW(steer_and_pick_frame(s.p), program_ended) << "holding \"" << held << "\"";
        EXPECT_EQ(s.p.sprite_x, x);
        EXPECT_EQ(s.p.sprite_y, y);
        EXPECT_EQ(s.p.step_phase, phase);
        EXPECT_EQ(s.p.held_key, held);
        EXPECT_EQ(s.s.d.mode, screen_mode::text);
    }
}

TEST(DemoBFlow, StartUpSetsTheProgramValues) {
    started run;
    EXPECT_EQ(run.p.sprite_x, 307);
    EXPECT_EQ(run.p.sprite_y, 161);
    // The extra parentheses keep the braced list together; without them the macro would split it
    // at its commas.
    EXPECT_EQ(run.p.particles.particle_colours, (std::array<float, 3>{8, 7, 15}));
    EXPECT_EQ(run.p.particles.free_colour, 8);
    EXPECT_EQ(run.p.band.band_left, 213);
    EXPECT_EQ(run.p.band.band_right, 426);
    EXPECT_EQ(run.p.band.band_step, 1);
    EXPECT_EQ(run.d.mode, screen_mode::graphics);
    EXPECT_EQ(run.d.active_page, 0);
    EXPECT_EQ(run.d.visible_page, 0);
    // A set drops repeats, so equality means that row 0 of the stripes uses both 1 and 9 and no
    // other colour.
    std::set<float> stripe_colours(run.p.stripes[0].begin(), run.p.stripes[0].end());
    EXPECT_EQ(stripe_colours, (std::set<float>{1, 9}));
}

// No key is waiting, so the sprite stands at 307,161 with frame 0. The pass draws into page 0
// while page 1, still blank, is the one on view, so the picture is not seen while it is being
// made.
TEST(DemoBFlow, TheFirstPassDrawsFrameZeroIntoPageZeroBehindPageOne) {
    started run;
    run_pass(run.p);
    EXPECT_EQ(run.d.active_page, 0);
    EXPECT_EQ(run.d.visible_page, 1);
    EXPECT_EQ(run.p.page, 1);
    EXPECT_TRUE(std::all_of(run.d.pages[1].begin(), run.d.pages[1].end(), [](auto c) { return c == 0; }));

    // The sprite stands over the band, which covers columns 233 to 406 on
    // every row and shows through the sprite's transparent entries.
    const sprite_frame& f = run.p.frame_table[0];
    for (int j = 0; j < frame_width; ++j)
        for (int i = 0; i < frame_height; ++i) {
            // The sprite covers columns 307 to 332, well inside the band, so a transparent entry
            // must show one of the two stripe colours and never the bare background.
            const int v = get_pixel(run.d, 307 + j, 161 + i);
            if (f[j][i] != 0)
                EXPECT_EQ(v, f[j][i]) << j << "," << i;
            else
                EXPECT_TRUE(v == 1 || v == 9) << j << "," << i << ": " << v;
        }
    // The start-up pictures are gone: outside the sprite only band and particles.
    for (int y = 0; y < page_height; ++y)
        for (int x = 0; x < page_width; ++x) {
            if (x >= 307 && x < 307 + frame_width && y >= 161 && y < 161 + frame_height) continue;
            const int v = get_pixel(run.d, x, y);
            // 0 is the background, 1 and 9 are the stripes, and 8, 7 and 15 the particles. The
            // colours of the start-up pictures, such as 3 and 11, are not among them, so any
            // remnant fails.
            ASSERT_TRUE(v == 0 || v == 1 || v == 9 || v == 8 || v == 7 || v == 15) << x << "," << y << ": " << v;
        }
}

// The "4" waits in the buffer behind the Space. The first pass reads it and moves to 305, and the
// second reads nothing but moves on to 303 because the key is held.
TEST(DemoBFlow, AKeyTypedDuringStartUpActsFromTheFirstPass) {
    started run({"4"});
    run_pass(run.p);
    EXPECT_EQ(run.p.sprite_x, 305);
    EXPECT_EQ(run.p.shown_frame, 2);
    run_pass(run.p);
    EXPECT_EQ(run.p.sprite_x, 303);
}

TEST(DemoBFlow, EscapeEndsThePassBeforeItDraws) {
    started run;
    run_pass(run.p);
    // A copy of page 0 after the first pass. The second pass draws into page 1, so page 0 must
    // still match this copy when the third pass, which has page 0 active again, ends at Escape.
    const page first = run.d.pages[0];
    run_pass(run.p);
    push_key(run.d, escape_key);
    EXPECT_THROW(run_pass(run.p), program_ended);
    EXPECT_EQ(run.p.page, 1) << "the page is toggled before the steering";
    EXPECT_EQ(run.d.active_page, 0);
    EXPECT_EQ(run.d.visible_page, 1) << "the previous pass's picture was the last one shown";
    EXPECT_TRUE(run.d.pages[0] == first) << "nothing of the ending pass was drawn";
}
