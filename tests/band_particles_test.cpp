// The stripe band and the particle field, on a test page, against their
// plain forms in tests/reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "common/band.h"
#include "common/particles.h"
#include "tests/reference/plain_band.h"
#include "tests/reference/plain_particles.h"
#include "tests/test_backend.h"

namespace {

struct band_fixture {
    test_screen s;
    stripe_band band;
    stripe_pattern pattern{};
    band_fixture() {
        // Entry i holds a colour that names it, so a row tells which entry it took.
        for (int i = 0; i < stripe_count; ++i)
            pattern[0][i] = static_cast<float>(1 + i % 15);
        start_band(band);
    }
    // A frame as the programs draw it, or the plain way.
    void frame() {
        advance_band(band);
        clear_and_draw_band(band, pattern, s.d);
    }
    void plain_frame() {
        advance_band(band);
        clear_screen(s.d);
        plain_draw_band(band, pattern, s.d);
    }
    void frame(bool plain) { plain ? plain_frame() : frame(); }
    std::pair<int, int> ends(int row) const {
        int left = -1, right = -1;
        for (int x = 0; x < page_width; ++x)
            if (get_pixel(s.d, x, row) != 0) {
                if (left < 0) left = x;
                right = x;
            }
        return {left, right};
    }
};

} // namespace

TEST(Band, FirstFrame) {
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "as the programs draw it");
        band_fixture f;
        f.frame(plain);
        const struct {
            int row, left, right;
        } rows[] = {{0, 214, 427},  {1, 214, 427},  {2, 215, 428},  {3, 215, 428},
                    {38, 233, 446}, {39, 233, 446}, {40, 232, 445}, {41, 232, 445}};
        for (const auto& r : rows)
            EXPECT_EQ(f.ends(r.row), std::make_pair(r.left, r.right)) << "row " << r.row;
        EXPECT_EQ(get_pixel(f.s.d, 300, 0), 1) << "row 0 takes entry 0";
        EXPECT_EQ(get_pixel(f.s.d, 300, 1), 1 + 319 % 15) << "row 1 takes entry 319";
        EXPECT_EQ(get_pixel(f.s.d, 300, 320), 1) << "row 320 takes entry 0 again";
        EXPECT_EQ(f.band.stripe_start, 319);
        EXPECT_EQ(f.band.row_toggle, 0);
        f.frame(plain);
        EXPECT_EQ(f.band.stripe_start, 317);
        EXPECT_EQ(f.ends(0), std::make_pair(215, 428)) << "the previous zig-zag moved up two rows";
        EXPECT_EQ(get_pixel(f.s.d, 300, 0), 1 + 319 % 15) << "the second frame starts from 319";
    }
}

TEST(Band, StaysWithinItsTurningValuesAndCoversTheMiddleColumns) {
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "as the programs draw it");
        band_fixture f;
        for (int frame = 0; frame < 400; ++frame) {
            f.frame(plain);
            ASSERT_EQ(f.band.band_right - f.band.band_left, 213);
            ASSERT_GE(f.band.band_left, 193);
            ASSERT_LE(f.band.band_left, 233);
            ASSERT_TRUE(f.band.band_left != 193 || f.band.band_step == 1);
            ASSERT_TRUE(f.band.band_left != 233 || f.band.band_step == -1);
            ASSERT_TRUE(f.band.stripe_start >= 0 && f.band.stripe_start <= 319);
            for (int row = 0; row < page_height; ++row) {
                const auto [left, right] = f.ends(row);
                ASSERT_EQ(right - left, 213) << "frame " << frame << " row " << row;
                ASSERT_LE(left, 233);
                ASSERT_GE(right, 406);
            }
            if (frame > 0) {
                ASSERT_EQ(static_cast<int>(f.band.stripe_start) % 2, 1) << "odd after the first wrap";
            }
        }
    }
}

TEST(Band, ClearAndDrawGivesThePixelsAndStateOfClearingThenDrawing) {
    // Start states: the programs' own, a band pushed past either side of the
    // page, ends the wrong way round, a stripe entry of -1 (the drawing
    // colour), values that are not whole (stepped as floats), and stripes that
    // round off the pattern. Each drawn into the hidden page, as the programs
    // do, into the shown one, and in the text mode, whose clearing leaves the
    // page.
    const struct {
        const char* what;
        float left, right, step, stripe, toggle, entry0;
    } cases[] = {
        {"start values", 213, 426, 1, 0, 0, 1},
        {"near a turn", 232, 445, 1, 5, 0, 2},
        {"toggle starting at 1", 213, 426, 1, 5, 1, 2},
        {"turned outward at the low end", 192, 405, 1, 0, 0, 2},
        {"turned outward at the high end, 256 wide", 234, 489, -1, 0, 0, 2},
        {"a toggle of 2", 213, 426, 1, 0, 2, 2},
        {"a step of 2", 213, 426, 2, 0, 0, 2},
        // Widths about each size the rows are written in.
        {"1 wide", 213, 213, 1, 0, 0, 3},
        {"15 wide", 213, 227, 1, 0, 0, 3},
        {"16 wide", 213, 228, 1, 0, 0, 3},
        {"31 wide", 213, 243, 1, 0, 0, 3},
        {"32 wide", 213, 244, 1, 0, 0, 3},
        {"63 wide", 213, 275, 1, 0, 0, 3},
        {"64 wide", 213, 276, 1, 0, 0, 3},
        {"127 wide", 213, 339, 1, 0, 0, 3},
        {"128 wide", 213, 340, 1, 0, 0, 3},
        {"256 wide", 213, 468, 1, 0, 0, 3},
        {"257 wide", 213, 469, 1, 0, 0, 3},
        {"reaching the right edge", 213, 639, 1, 0, 0, 3},
        {"off the left", -400, -190, -1, 300, 0, 3},
        {"past the right", 600, 900, 1, 17, 1, 4},
        {"ends swapped", 426, 213, 1, 0, 0, 5},
        {"drawing colour entry", 213, 426, 1, 0, 0, -1},
        {"not whole", 213.5f, 426, 1, 0, 0, 6},
        {"ends that round", 213.3f, 426.7f, 1, 0, 0, 6},
        {"stripe not whole", 213, 426, 1, 10.5f, 0, 6},
        {"toggle not whole", 213, 426, 1, 0, 0.5f, 6},
        {"huge", 1e9f, 2e9f, 1, 0, 0, 7},
        {"stripe past the pattern", 213, 426, 1, 400, 0, 8},
        {"stripe rounding past it", 213, 426, 1, 319.6f, 0, 8},
        {"stripe below it", 213, 426, 1, -3, 0, 8},
        {"stripe NaN", 213, 426, 1, std::nanf(""), 0, 8},
    };
    enum class target { hidden_page, shown_page, text_mode };
    const char* const target_names[] = {"into the hidden page", "into the shown page", "in the text mode"};
    for (const auto& c : cases)
        for (const target t : {target::hidden_page, target::shown_page, target::text_mode}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << target_names[int(t)]);
            band_fixture plain, fast;
            for (band_fixture* f : {&plain, &fast}) {
                f->pattern[0][0] = c.entry0;
                f->band.band_left = c.left;
                f->band.band_right = c.right;
                f->band.band_step = c.step;
                f->band.stripe_start = c.stripe;
                f->band.row_toggle = c.toggle;
                if (t == target::hidden_page) select_pages(f->s.d, 1, 0);
                if (t == target::text_mode) f->s.d.mode = screen_mode::text;
                set_colour(f->s.d, 12);
            }
            // Past a whole cycle of the stripes (160 frames) and two of the ends.
            for (int frame = 0; frame < 170; ++frame) {
                // A pattern changed between frames shows at once.
                if (frame == 45)
                    for (band_fixture* f : {&plain, &fast})
                        for (int i = 0; i < stripe_count; i += 3)
                            f->pattern[0][i] = static_cast<float>(15 - i % 16);
                // So does a new drawing colour, where an entry stands for it.
                if (frame == 30)
                    for (band_fixture* f : {&plain, &fast})
                        set_colour(f->s.d, 5);
                // Litter the page, as the previous frame's sprite and particles do.
                for (band_fixture* f : {&plain, &fast})
                    for (int i = 0; i < 50; ++i)
                        set_pixel(f->s.d, (i * 97 + frame) % page_width, (i * 31) % page_height, 9);
                plain.plain_frame();
                fast.frame();
                ASSERT_TRUE(plain.s.d.pages[1] == fast.s.d.pages[1]) << "frame " << frame;
                ASSERT_TRUE(plain.s.d.pages[0] == fast.s.d.pages[0]) << "frame " << frame;
                ASSERT_TRUE(plain.s.d.text.cells == fast.s.d.text.cells) << "frame " << frame;
                for (const auto& [g, f] : {std::pair{plain.band.row_left, fast.band.row_left},
                                           std::pair{plain.band.row_right, fast.band.row_right},
                                           std::pair{plain.band.row_step, fast.band.row_step},
                                           std::pair{plain.band.row_stripe, fast.band.row_stripe},
                                           std::pair{plain.band.row_toggle, fast.band.row_toggle},
                                           std::pair{plain.band.stripe_start, fast.band.stripe_start}})
                    ASSERT_TRUE(g == f || (std::isnan(g) && std::isnan(f))) << g << " " << f << ", frame " << frame;
                ASSERT_EQ(plain.s.d.version, fast.s.d.version) << "frame " << frame;
            }
        }
}

namespace {

struct particle_fixture {
    test_screen s;
    particle_field field;
    particle_fixture() {
        field.particle_colours = {3, 11, 15};
        field.free_colour = 3;
        seed_random(s.d, 1);
    }
    void place(int k, float x, float y, float kind) {
        field.particle_x[k] = x;
        field.particle_y[k] = y;
        field.particle_kind[k] = kind;
    }
};

} // namespace

TEST(Particles, FallByKindAndRestartOnRowZero) {
    particle_fixture f;
    // All 200 particles in column 600, out of each other's way, then the cases.
    for (int k = 0; k < particle_count; ++k)
        f.place(k, 600, 0, 0);
    const struct {
        float y, kind;
        float expected_y; // -1: restarted
        int colour;
    } cases[] = {{10, 0, 11, 3},    {20, 1, 22, 11}, {30, 2, 33, 15}, {349, 0, 0, 3},
                 {346, 2, 349, 15}, {347, 2, 0, -1}, {348, 1, 0, -1}};
    for (int i = 0; i < int(std::size(cases)); ++i)
        f.place(i, 100 + i, cases[i].y, cases[i].kind);
    step_particles(f.field, f.s.d);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(f.field.particle_y[i], cases[i].expected_y) << i;
        if (cases[i].expected_y == 0) {
            // A restart draws a new column and kind; the particle is drawn on row 0 at once.
            const float x = f.field.particle_x[i], kind = f.field.particle_kind[i];
            EXPECT_TRUE(kind == 0 || kind == 1 || kind == 2);
            EXPECT_EQ(x, floor_value(x));
            EXPECT_EQ(get_pixel(f.s.d, x, 0), f.field.particle_colours[static_cast<int>(kind)]) << i;
        } else {
            EXPECT_EQ(f.field.particle_x[i], 100 + i);
            EXPECT_EQ(get_pixel(f.s.d, 100 + i, cases[i].expected_y), cases[i].colour) << i;
        }
    }
}

TEST(Particles, HiddenByColoursButTheFreeOneAndStillMoving) {
    particle_fixture f;
    for (int k = 0; k < particle_count; ++k)
        f.place(k, 600, 5, 0);
    draw_line(f.s.d, 10, 11, 20, 11, 14); // a band line under particle 0's next pixel
    f.place(0, 15, 10, 0);
    f.place(1, 40, 10, 1);       // particle 1 lands on (40, 12) ...
    f.place(2, 40, 10, 1);       // ... and 2 on the same pixel: not over colour 11
    f.place(3, 50, 10, 0);       // particle 3 lands on (50, 11) in colour 3 ...
    f.place(4, 50, 9, 1);        // ... and 4 there too: over the free colour it is drawn
    set_pixel(f.s.d, 60, 13, 3); // the free colour already on the page
    f.place(5, 60, 10, 2);
    step_particles(f.field, f.s.d);
    EXPECT_EQ(get_pixel(f.s.d, 15, 11), 14) << "hidden by the band";
    EXPECT_EQ(f.field.particle_y[0], 11) << "but moved all the same";
    EXPECT_EQ(get_pixel(f.s.d, 40, 12), 11);
    EXPECT_EQ(get_pixel(f.s.d, 50, 11), 11) << "the later particle covers a kind-0 one";
    EXPECT_EQ(get_pixel(f.s.d, 60, 13), 15);

    // Once the band is behind it, particle 0 shows again.
    step_particles(f.field, f.s.d);
    EXPECT_EQ(get_pixel(f.s.d, 15, 12), 3);
}

TEST(Particles, StartSpreadOverThePageInRange) {
    particle_fixture f;
    init_particles(f.field, f.s.d);
    std::array<int, 3> kinds{};
    for (int k = 0; k < particle_count; ++k) {
        EXPECT_TRUE(f.field.particle_x[k] >= 0 && f.field.particle_x[k] <= 639);
        EXPECT_TRUE(f.field.particle_y[k] >= 0 && f.field.particle_y[k] <= 349);
        ++kinds.at(static_cast<std::size_t>(f.field.particle_kind[k]));
    }
    for (int n : kinds)
        EXPECT_GT(n, 30) << "all three kinds occur";

    particle_fixture again;
    init_particles(again.field, again.s.d);
    EXPECT_EQ(again.field.particle_x, f.field.particle_x) << "the same seed gives the same field";
}

namespace {

bool same_bits(const particle_field& a, const particle_field& b) {
    return std::memcmp(&a, &b, sizeof a) == 0; // NaN included
}

} // namespace

TEST(Particles, ValuesThatAreNotWholeOrOffThePageStepAsTheServicesWould) {
    // One odd value among a random field, each one where truncating would
    // differ from rounding or a pixel would be off the page; first none.
    constexpr float infinity = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        int k;
        float x, y, kind;
    } cases[] = {
        {"all whole", 0, 100, 20, 1},
        {"column rounds up", 0, 11.5f, 20, 0},
        {"column rounds off the page", 7, 639.6f, 40, 1},
        {"column just left of the page", 50, -0.6f, 40, 2},
        {"column -0", 60, -0.0f, 40, 1},
        {"column NaN", 199, std::nanf(""), 40, 0},
        {"row rounds up", 3, 100, 0.7f, 0},
        {"row above the page", 9, 100, -5, 0},
        {"row restarts from a fraction", 11, 100, 349.4f, 0},
        {"kind rounds up", 120, 100, 30, 0.6f},
        {"kind -0", 130, 100, 30, -0.0f},
        {"kind NaN", 160, 100, 30, std::nanf("")},
        {"row NaN", 170, 100, std::nanf(""), 1},
        {"column far off", 180, 5e6f, 30, 1},
        {"column -infinity", 181, -infinity, 30, 1},
        // Kinds that round to no colour, over the free colour: not drawn, and
        // still falling.
        {"kind rounding past the colours", 140, 100, 57, 2.6f},
        {"kind below them", 150, 100, 62, -1},
    };
    for (const auto& c : cases) {
        particle_fixture f, expected;
        init_particles(f.field, f.s.d);
        init_particles(expected.field, expected.s.d);
        f.place(c.k, c.x, c.y, c.kind);
        expected.place(c.k, c.x, c.y, c.kind);
        for (auto* p : {&f, &expected}) {
            draw_line(p->s.d, 0, 30, 639, 33, 14, line_form::filled_box);
            draw_line(p->s.d, 0, 60, 639, 70, 3, line_form::filled_box); // the free colour
        }
        for (int step = 0; step < 3; ++step) {
            step_particles(f.field, f.s.d);
            plain_step_particles(expected.field, expected.s.d);
            ASSERT_TRUE(f.s.d.pages == expected.s.d.pages) << c.what << ", step " << step;
            ASSERT_TRUE(same_bits(f.field, expected.field)) << c.what << ", step " << step;
        }
    }
}

TEST(Particles, ManyPassesOverTheBandStepAsTheServicesWould) {
    // The field as a program runs it: over the band, redrawn each pass into
    // the page in turn, with restarts, every kind and the free colour in play.
    particle_fixture f, expected;
    stripe_band band;
    stripe_pattern pattern{};
    for (int i = 0; i < stripe_count; ++i)
        pattern[0][i] = (i / 8) % 2 == 0 ? 3.0f : 6.0f;
    start_band(band);
    stripe_band expected_band = band;
    init_particles(f.field, f.s.d);
    init_particles(expected.field, expected.s.d);
    for (int pass = 0; pass < 1500; ++pass) {
        for (auto* p : {&f, &expected})
            select_pages(p->s.d, pass % 2, 1 - pass % 2);
        for (auto [b, p] : {std::pair{&band, &f}, std::pair{&expected_band, &expected}}) {
            advance_band(*b);
            clear_and_draw_band(*b, pattern, p->s.d);
        }
        step_particles(f.field, f.s.d);
        plain_step_particles(expected.field, expected.s.d);
        ASSERT_TRUE(f.s.d.pages == expected.s.d.pages) << "pass " << pass;
        ASSERT_TRUE(same_bits(f.field, expected.field)) << "pass " << pass;
    }
}
