// Demo A's monogram: what each layer may paint, where the picture lies, the
// gloss streak, the border round the faces and the holes left transparent.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "demo_a/demo_a.h"
#include "tests/test_backend.h"

namespace {

// The rectangle that capture_sprite reads, both ends included.
constexpr int rect_left = 267, rect_right = 372, rect_top = 110, rect_bottom = 196;

constexpr int layer_count = 4;

// A pixel deep inside the Q's counter, which stays transparent.
constexpr int counter_x = 292, counter_y = 150;

// Page 0 after the first `layers` layers, drawn on a fresh black page.
page page_after(int layers) {
    test_screen s;
    demo_a p(s.d);
    draw_sprite_art_layers(p, layers);
    return s.d.pages[0];
}

page finished_page() {
    test_screen s;
    demo_a p(s.d);
    draw_sprite_art(p);
    return s.d.pages[0];
}

int at(const page& p, int x, int y) {
    return p[y * page_width + x];
}

bool in_rect(int x, int y) {
    return x >= rect_left && x <= rect_right && y >= rect_top && y <= rect_bottom;
}

// Every pixel reachable from the seeds through 4-connected pixels of colour 0.
std::vector<bool> zero_region(const page& p, std::initializer_list<std::pair<int, int>> seeds) {
    std::vector<bool> seen(p.size(), false);
    std::vector<std::pair<int, int>> todo;
    for (auto [x, y] : seeds)
        if (at(p, x, y) == 0) {
            seen[y * page_width + x] = true;
            todo.push_back({x, y});
        }
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        const std::pair<int, int> next[] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (auto [nx, ny] : next) {
            if (nx < 0 || ny < 0 || nx >= page_width || ny >= page_height) continue;
            const int i = ny * page_width + nx;
            if (!seen[i] && p[i] == 0) {
                seen[i] = true;
                todo.push_back({nx, ny});
            }
        }
    }
    return seen;
}

} // namespace

// Each layer changes pixels only to its own colour, so no operation carries a
// colour of its own, and the colours come in the order 2, 10, 8, 7.
TEST(SpriteArt, EachLayerPaintsOnlyInItsOwnColour) {
    const int colours[layer_count] = {2, 10, 8, 7};
    page before = page_after(0);
    for (int n = 1; n <= layer_count; ++n) {
        SCOPED_TRACE(n);
        const page after = page_after(n);
        int changed = 0;
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i]) {
                ++changed;
                EXPECT_EQ(after[i], colours[n - 1]) << "at (" << i % page_width << ", " << i / page_width << ")";
            }
        EXPECT_GT(changed, 0);
        before = after;
    }
}

// The one face fill paints both letters and stays inside their outline: a gap
// anywhere in it would let the fill run out over the page or into the counter.
TEST(SpriteArt, FaceFillStaysInsideTheLetters) {
    const page p = page_after(1);
    for (int y = 0; y < page_height; ++y)
        for (int x = 0; x < page_width; ++x)
            if (!in_rect(x, y)) {
                ASSERT_EQ(at(p, x, y), 0) << "at (" << x << ", " << y << ")";
            }
    EXPECT_EQ(at(p, counter_x, counter_y), 0);
    // Corners of the rectangle that the letters leave free, and the gap
    // between the Q's right side and the V.
    const std::pair<int, int> background[] = {{267, 110}, {267, 196}, {372, 196}, {372, 150}, {321, 180}};
    for (auto [x, y] : background)
        EXPECT_EQ(at(p, x, y), 0) << "at (" << x << ", " << y << ")";
    // Both letters are painted, far from the fill's seed in the V.
    const std::pair<int, int> faces[] = {{274, 150}, {292, 185}, {320, 190}, {300, 118}, {360, 120}, {340, 185}};
    for (auto [x, y] : faces)
        EXPECT_EQ(at(p, x, y), 2) << "at (" << x << ", " << y << ")";
}

TEST(SpriteArt, OnlyTheArtColoursInsideTheRectangleAndNothingOutside) {
    const page p = finished_page();
    const std::set<int> allowed = {0, 2, 7, 8, 10}; // never 3, which particles show on
    for (int y = 0; y < page_height; ++y)
        for (int x = 0; x < page_width; ++x) {
            if (in_rect(x, y))
                EXPECT_TRUE(allowed.count(at(p, x, y))) << at(p, x, y) << " at (" << x << ", " << y << ")";
            else
                ASSERT_EQ(at(p, x, y), 0) << "at (" << x << ", " << y << ")";
        }
}

TEST(SpriteArt, LettersReachAllFourSidesOfTheRectangle) {
    const page p = finished_page();
    auto row_painted = [&](int y) {
        for (int x = rect_left; x <= rect_right; ++x)
            if (at(p, x, y) != 0) return true;
        return false;
    };
    auto column_painted = [&](int x) {
        for (int y = rect_top; y <= rect_bottom; ++y)
            if (at(p, x, y) != 0) return true;
        return false;
    };
    EXPECT_TRUE(row_painted(rect_top));
    EXPECT_TRUE(row_painted(rect_bottom));
    EXPECT_TRUE(column_painted(rect_left));
    EXPECT_TRUE(column_painted(rect_right));
}

// The streak drawn by the loop: y falls by 1.6 per dot and is rounded, so the
// rows step by 2 or 1, and each dot lands on the face.
TEST(SpriteArt, LoopedStreakSetsItsTwelveDotsOnTheFace) {
    const std::array<std::pair<int, int>, 12> dots = {{{270, 132},
                                                       {274, 130},
                                                       {278, 129},
                                                       {282, 127},
                                                       {286, 126},
                                                       {290, 124},
                                                       {294, 122},
                                                       {298, 121},
                                                       {302, 119},
                                                       {306, 118},
                                                       {310, 116},
                                                       {314, 114}}};
    const page faces = page_after(1);
    const page finished = finished_page();
    for (auto [x, y] : dots) {
        EXPECT_EQ(at(faces, x, y), 2) << "at (" << x << ", " << y << ")";
        EXPECT_EQ(at(finished, x, y), 10) << "at (" << x << ", " << y << ")";
    }
}

// Gloss dots sit on the faces and off the outline: none is painted over by
// the border, and none touches it side by side, which a dot on a green
// straight edge would, the dark border lying right next to that edge.
TEST(SpriteArt, GlossDotsLieInsideTheFaces) {
    const page faces = page_after(1);
    const page gloss = page_after(2);
    const page finished = finished_page();
    int dots = 0;
    for (int y = rect_top; y <= rect_bottom; ++y)
        for (int x = rect_left; x <= rect_right; ++x) {
            if (at(gloss, x, y) != 10) continue;
            ++dots;
            SCOPED_TRACE(testing::Message() << "dot at (" << x << ", " << y << ")");
            EXPECT_EQ(at(faces, x, y), 2);
            EXPECT_EQ(at(finished, x, y), 10);
            const std::pair<int, int> next[] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
            for (auto [nx, ny] : next) {
                const int c = at(finished, nx, ny);
                EXPECT_TRUE(c == 2 || c == 10) << c << " beside it at (" << nx << ", " << ny << ")";
            }
        }
    EXPECT_GT(dots, 12);
}

// A clean border: no face pixel touches the transparent background directly.
TEST(SpriteArt, DarkBorderSeparatesFacesFromTheBackground) {
    const page p = finished_page();
    for (int y = rect_top; y <= rect_bottom; ++y)
        for (int x = rect_left; x <= rect_right; ++x) {
            const int c = at(p, x, y);
            if (c != 2 && c != 10) continue;
            const std::pair<int, int> next[] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
            for (auto [nx, ny] : next)
                EXPECT_NE(at(p, nx, ny), 0) << "face at (" << x << ", " << y << ")";
        }
}

// Every transparent pixel is background reached from outside the picture or
// part of the Q's see-through counter; the side faces and the border leave no
// pinholes, and the counter stays within its own outline.
TEST(SpriteArt, OnlyTheCounterIsAnEnclosedTransparentHole) {
    const page p = finished_page();
    const std::vector<bool> outside = zero_region(p, {{0, 0}});
    const std::vector<bool> counter = zero_region(p, {{counter_x, counter_y}});
    EXPECT_FALSE(outside[counter_y * page_width + counter_x]);
    for (int y = 0; y < page_height; ++y)
        for (int x = 0; x < page_width; ++x) {
            const int i = y * page_width + x;
            if (p[i] != 0) continue;
            EXPECT_TRUE(outside[i] || counter[i]) << "enclosed pixel at (" << x << ", " << y << ")";
            if (counter[i]) {
                EXPECT_TRUE(x > 281 && x < 303 && y > 126 && y < 177) << "counter at (" << x << ", " << y << ")";
            }
        }
}
