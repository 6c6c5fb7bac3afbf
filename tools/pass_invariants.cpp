/*
 * Checks one demo's state after a pass and words the first rule it breaks; an empty string means
 * that all hold. Both public overloads run the checks common to the demos first (page, then band,
 * then particles) and go on to the sprite and the demo's own fields only when those pass. The
 * state is read and not changed, so checking can't disturb a run.
 */
#include "tools/pass_invariants.h"

#include <cmath>
#include <cstdio>

namespace {

// A NaN fails because it equals nothing, itself included, and an infinity fails at one of the
// bounds.
bool whole_within(float v, float low, float high) {
    return v == std::floor(v) && v >= low && v <= high;
}

// Odd or even: a sprite moves two pixels at a time from its start.
bool same_parity(float v, float start) {
    // The one caller tests for a whole number first, so the remainder is exactly 0 or 1: from 267,
    // 641 is 374 away and passes, 640 is 373 away and fails.
    return std::fmod(std::fabs(v - start), 2.0f) == 0;
}

std::string number(float v) {
    char text[32];
    // %g drops trailing zeros, so a whole value reads 193 and a stray half 193.5.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

std::string value_of(const char* name, float v) {
    return std::string(name) + " = " + number(v);
}

std::string broken_band(const stripe_band& b) {
    if (!whole_within(b.band_left, 193, 233)) return value_of("band_left", b.band_left) + ", not 193 to 233";
    if (b.band_right - b.band_left != 213)
        return value_of("band_right", b.band_right) + ", not band_left + 213 (" + number(b.band_left) + ")";
    if (b.band_step != 1 && b.band_step != -1) return value_of("band_step", b.band_step) + ", not 1 or -1";
    // At either end the step must have turned already: 193 goes with 1 and 233 with -1, so adding
    // it stays within 193 to 233.
    if ((b.band_left == 193 && b.band_step != 1) || (b.band_left == 233 && b.band_step != -1))
        return value_of("band_step", b.band_step) + " at the turning value " + number(b.band_left);
    if (!whole_within(b.stripe_start, 0, 319)) return value_of("stripe_start", b.stripe_start) + ", not 0 to 319";
    if (b.row_toggle != 0) return value_of("row_toggle", b.row_toggle) + " after a whole band, not 0";
    return {};
}

std::string broken_particles(const particle_field& f) {
    for (int k = 0; k < particle_count; ++k) {
        const std::string which = " of particle " + std::to_string(k);
        if (!whole_within(f.particle_x[k], 0, page_width - 1))
            return value_of("the column", f.particle_x[k]) + which + ", off the page";
        if (!whole_within(f.particle_y[k], 0, page_height - 1))
            return value_of("the row", f.particle_y[k]) + which + ", off the page";
        if (!whole_within(f.particle_kind[k], 0, particle_kinds - 1))
            return value_of("the kind", f.particle_kind[k]) + which + ", not 0 to 2";
    }
    return {};
}

// A template because it needs only the members page, band and particles, which both demos have
// under the same names.
template <class Program> std::string broken_shared(const Program& p) {
    if (p.page != 0 && p.page != 1) return value_of("page", p.page) + ", not 0 or 1";
    if (std::string why = broken_band(p.band); !why.empty()) return why;
    return broken_particles(p.particles);
}

// Whole numbers within low to high, two apart from the start.
std::string broken_position(const char* name, float v, float start, float low, float high) {
    if (!whole_within(v, low, high) || !same_parity(v, start))
        return value_of(name, v) + ", not reachable (" + std::to_string(static_cast<int>(low)) + " to " +
               std::to_string(static_cast<int>(high)) + " in steps of 2 from " +
               std::to_string(static_cast<int>(start)) + ")";
    return {};
}

} // namespace

std::string broken_invariant(const demo_a& p) {
    if (std::string why = broken_shared(p); !why.empty()) return why;
    // Both limits lie whole steps from the start: 267 - 374 = -107 and 267 + 374 = 641.
    if (std::string why = broken_position("sprite_x", p.sprite_x, 267, -107, 641); !why.empty()) return why;
    return broken_position("sprite_y", p.sprite_y, 110, -88, 350);
}

std::string broken_invariant(const demo_b& p) {
    if (std::string why = broken_shared(p); !why.empty()) return why;
    if (std::string why = broken_position("sprite_x", p.sprite_x, 307, -27, 641); !why.empty()) return why;
    if (std::string why = broken_position("sprite_y", p.sprite_y, 161, -27, 351); !why.empty()) return why;
    if (!whole_within(p.shown_frame, 0, frame_count - 1))
        return value_of("shown_frame", p.shown_frame) + ", not 0 to 3";
    // shown_frame is known to be in range by here, so equality bounds last_frame too.
    if (p.last_frame != p.shown_frame) return value_of("last_frame", p.last_frame) + ", not the frame just shown";
    if (p.step_phase != 0 && p.step_phase != 1) return value_of("step_phase", p.step_phase) + ", not 0 or 1";
    if (p.held_key == escape_key) return "the held key is Escape";
    return {};
}
