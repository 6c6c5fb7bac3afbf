// demo_record --check's invariants: they hold on every pass of runs that
// steer each sprite to all four of its bounds, and each kind of breakage is
// reported by name.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/pass_invariants.h"
#include "tools/scripted_backend.h"

namespace {

// Keys for the passes from `first` on: `count` of `key` in a row.
void type_run(std::vector<scripted_key>& keys, int& first, const char* key, int count) {
    for (int i = 0; i < count; ++i)
        keys.push_back({first + i, key});
    // Moving `first` past the run lets the next call start where this one ended: runs of 200 and
    // then 110 keys take passes 0 to 199 and 200 to 309.
    first += count;
}

// The limits start inside out, so the first position seen becomes both minimum and maximum. With
// no position seen they stay at 1e9 and -1e9, which fails the comparisons with the bounds.
struct bounds_seen {
    float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
    void see(float x, float y) {
        min_x = std::min(min_x, x), max_x = std::max(max_x, x);
        min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
};

// Runs `passes` passes, checking after each, and returns the positions seen.
template <class Program>
bounds_seen run_checked(scripted_backend& platform, Program& p, void (*pass)(Program&), int passes) {
    bounds_seen seen;
    for (int n = 0; n < passes; ++n) {
        // Set before the pass runs, so that the key script's pass numbers and this loop's count
        // agree.
        platform.pass = n;
        pass(p);
        const std::string why = broken_invariant(p);
        EXPECT_EQ(why, "") << "pass " << n;
        // Stopping at the first broken pass keeps one fault from being reported again by the
        // passes after it, and leaves that pass's position out of the result.
        if (!why.empty()) break;
        seen.see(p.sprite_x, p.sprite_y);
    }
    return seen;
}

TEST(PassInvariants, HoldWhileDemoAIsSteeredToEveryBound) {
    scripted_backend platform(1000);
    int pass = 0;
    type_run(platform.keys_during_passes, pass, "4", 200); // left, past the bound
    type_run(platform.keys_during_passes, pass, "8", 110); // up
    type_run(platform.keys_during_passes, pass, "6", 390); // right
    type_run(platform.keys_during_passes, pass, "2", 230); // down
    display d(platform);
    // The Space goes into the buffer before start_demo, because the title page needs it.
    push_key(d, " ");
    demo_a p(d);
    start_demo(p);
    // The four runs leave `pass` at 200 + 110 + 390 + 230 = 930, so 940 passes run, ten of them
    // after the last key.
    const bounds_seen seen = run_checked(platform, p, run_pass, pass + 10);
    // Equality checks two things at once: the sprite got as far as the bound, and it went no
    // further. From -107 to 641 is 748 columns, so the 390 passes to the right suffice at two
    // columns a pass, which takes 374.
    EXPECT_EQ(seen.min_x, -107);
    EXPECT_EQ(seen.max_x, 641);
    EXPECT_EQ(seen.min_y, -88);
    EXPECT_EQ(seen.max_y, 350);
}

TEST(PassInvariants, HoldWhileDemoBIsSteeredToEveryBound) {
    scripted_backend platform(1000);
    // Each key stays in effect: one press walks the sprite to the bound.
    platform.keys_during_passes = {{0, "4"}, {200, "8"}, {300, "6"}, {700, "2"}};
    display d(platform);
    push_key(d, " ");
    demo_b p(d);
    start_demo(p);
    // The last key comes at pass 700, which leaves 200 passes for the way down. From -27 to 351 is
    // 378 rows, or 189 passes at two rows a pass.
    const bounds_seen seen = run_checked(platform, p, run_pass, 900);
    EXPECT_EQ(seen.min_x, -27);
    EXPECT_EQ(seen.max_x, 641);
    EXPECT_EQ(seen.min_y, -27);
    EXPECT_EQ(seen.max_y, 351);
}

TEST(PassInvariants, EachBreakageIsNamed) {
    scripted_backend platform(1000);
    display d(platform);
    push_key(d, " ");
    demo_a a(d);
    start_demo(a);
    run_pass(a);
    // The unbroken state has to pass first. Otherwise a name found below could come from a fault
    // that was there before the case changed anything.
    ASSERT_EQ(broken_invariant(a), "");
    // Each case should upset one rule and leave its neighbours whole. Moving the band to 192 and
    // 405 or to 233 and 446 keeps its edges 213 apart, so the fault lies in the place or the step,
    // while adding 1 to band_right alone breaks that distance. Particle column 640 and row 350 are
    // the first ones off a 640 x 350 page.
    const struct {
        const char* named;
        std::function<void(demo_a&)> breaks;
    } a_cases[] = {
        {"page", [](demo_a& p) { p.page = 2; }},
        {"band_left", [](demo_a& p) { p.band.band_left = 192, p.band.band_right = 405; }},
        {"band_right", [](demo_a& p) { p.band.band_right += 1; }},
        {"band_step", [](demo_a& p) { p.band.band_step = 0; }},
        {"band_step", [](demo_a& p) { p.band.band_left = 233, p.band.band_right = 446, p.band.band_step = 1; }},
        {"stripe_start", [](demo_a& p) { p.band.stripe_start = 320; }},
        {"row_toggle", [](demo_a& p) { p.band.row_toggle = 1; }},
        {"column", [](demo_a& p) { p.particles.particle_x[7] = 640; }},
        {"row", [](demo_a& p) { p.particles.particle_y[199] = 350; }},
        {"row", [](demo_a& p) { p.particles.particle_y[0] = 10.5f; }},
        {"kind", [](demo_a& p) { p.particles.particle_kind[3] = 3; }},
        {"sprite_x", [](demo_a& p) { p.sprite_x = 268; }}, // an even column: never reached
        {"sprite_x", [](demo_a& p) { p.sprite_x = 643; }},
        {"sprite_y", [](demo_a& p) { p.sprite_y = -90; }},
    };
    for (const auto& c : a_cases) {
        // Each case breaks a fresh copy, so breakages don't add up and the order of the cases
        // doesn't matter.
        demo_a broken = a;
        c.breaks(broken);
        EXPECT_NE(broken_invariant(broken).find(c.named), std::string::npos)
            << c.named << ": " << broken_invariant(broken);
    }

    scripted_backend platform_b(1000);
    display db(platform_b);
    push_key(db, " ");
    demo_b b(db);
    start_demo(b);
    run_pass(b);
    ASSERT_EQ(broken_invariant(b), "");
    // 306 lies well within the bounds of -27 and 641, so a range check alone would not catch it.
    // Setting shown_frame and last_frame both to 4 keeps them equal and leaves the frame number
    // itself as the fault; the next case makes the two differ.
    const struct {
        const char* named;
        std::function<void(demo_b&)> breaks;
    } b_cases[] = {
        {"sprite_y", [](demo_b& p) { p.sprite_y = 353; }},
        {"sprite_x", [](demo_b& p) { p.sprite_x = 306; }},
        {"shown_frame", [](demo_b& p) { p.shown_frame = p.last_frame = 4; }},
        {"last_frame", [](demo_b& p) { p.last_frame = p.shown_frame + 1; }},
        {"step_phase", [](demo_b& p) { p.step_phase = 2; }},
        {"Escape", [](demo_b& p) { p.held_key = escape_key; }},
        {"column", [](demo_b& p) { p.particles.particle_x[0] = -1; }},
    };
    for (const auto& c : b_cases) {
        demo_b broken = b;
        c.breaks(broken);
        EXPECT_NE(broken_invariant(broken).find(c.named), std::string::npos)
            << c.named << ": " << broken_invariant(broken);
    }
}

} // namespace
