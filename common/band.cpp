#include "band.h"

namespace {

constexpr float left_turn_low = 193;
constexpr float left_turn_high = 233;
constexpr float last_stripe = 319;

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
    // Setting 319 rather than adding 320 shifts the colours by one row on the
    // first wrap only; every later wrap starts from 1 and lands on 319 anyway.
    band.stripe_start = band.stripe_start - 2;
    if (band.stripe_start < 0) band.stripe_start = last_stripe;
}
