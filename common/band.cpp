#include "common/band.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr float left_turn_low = 193;
constexpr float left_turn_high = 233;
constexpr float last_stripe = 319;

// The band's values as integers, when every one is whole and small enough
// for single precision to hold each step exactly, as the band's own steps
// keep them: then integer steps give the same values, row for row.
struct whole_band {
    int toggle, stripe, left, right, step;
};

bool is_small_whole(float v) { return std::fabs(v) <= 65536.0f && v == std::trunc(v); }

bool take_whole(const stripe_band& band, whole_band& w) {
    for (const float v : {band.row_toggle, band.row_stripe, band.row_left, band.row_right, band.row_step})
        if (!is_small_whole(v)) return false;
    w = {int(band.row_toggle), int(band.row_stripe), int(band.row_left), int(band.row_right), int(band.row_step)};
    return w.stripe >= 0 && w.stripe <= int(last_stripe);
}

void put_back(stripe_band& band, const whole_band& w) {
    band.row_toggle = float(w.toggle);
    band.row_stripe = float(w.stripe);
    band.row_left = float(w.left);
    band.row_right = float(w.right);
    band.row_step = float(w.step);
}

void scroll_stripes(stripe_band& band) {
    // Setting 319 rather than adding 320 shifts the colours by one row on the
    // first wrap only; every later wrap starts from 1 and lands on 319 anyway.
    band.stripe_start = band.stripe_start - 2;
    if (band.stripe_start < 0) band.stripe_start = last_stripe;
}

} // namespace

void start_band(stripe_band& band) {
    band.band_left = 213;
    band.band_right = 426;
    band.band_step = 1;
}

void advance_band(stripe_band& band) {
    band.band_left = band.band_step + band.band_left;
    band.band_right = band.band_step + band.band_right;
    if (band.band_left == left_turn_low || band.band_left == left_turn_high) band.band_step = -band.band_step;
    band.row_stripe = band.stripe_start;
    band.row_left = band.band_left;
    band.row_right = band.band_right;
    band.row_step = band.band_step;
}

void draw_band(stripe_band& band, const stripe_pattern& pattern, display& d) {
    for (int row = 0; row < page_height; ++row) {
        band.row_toggle = 1 - band.row_toggle;
        draw_line(d, band.row_left, row, band.row_right, row, round_to_int(pattern[0][round_to_int(band.row_stripe)]));
        if (band.row_toggle == 0) {
            band.row_left = band.row_step + band.row_left;
            band.row_right = band.row_step + band.row_right;
            if (band.row_left == left_turn_low || band.row_left == left_turn_high) band.row_step = -band.row_step;
        }
        band.row_stripe = band.row_stripe - 1;
        if (band.row_stripe < 0) band.row_stripe = last_stripe;
    }
    scroll_stripes(band);
}

void clear_and_draw_band(stripe_band& band, const stripe_pattern& pattern, display& d) {
    whole_band w{};
    // Clearing the shown page is a change the display must hear of; the frame
    // loops clear the hidden one.
    if (d.mode != screen_mode::graphics || d.active_page == d.visible_page || !take_whole(band, w)) {
        clear_screen(d);
        draw_band(band, pattern, d);
        return;
    }
    if (!band.rounded || std::memcmp(band.rounded_from.data(), pattern[0].data(), sizeof band.rounded_from) != 0) {
        band.rounded_from = pattern[0];
        for (int i = 0; i < stripe_count; ++i) band.rounded_colour[i] = round_to_int(pattern[0][i]);
        band.rounded = true;
    }
    const int low = int(left_turn_low), high = int(left_turn_high);
    std::array<row_span, page_height> spans;
    for (row_span& span : spans) {
        w.toggle = 1 - w.toggle;
        span = {w.left, w.right, band.rounded_colour[w.stripe]};
        if (w.toggle == 0) {
            w.left += w.step;
            w.right += w.step;
            if (w.left == low || w.left == high) w.step = -w.step;
        }
        if (--w.stripe < 0) w.stripe = int(last_stripe);
    }
    write_rows(d, spans.data(), page_height, 0);
    put_back(band, w);
    scroll_stripes(band);
}
