/*
 * Draws each row from the edges and stripe held in the band, then advances them for the next row.
 */
#include "tests/reference/plain_band.h"

void plain_draw_band(stripe_band& band, const stripe_pattern& pattern, display& d) {
    for (int row = 0; row < page_height; ++row) {
        band.row_toggle = 1 - band.row_toggle;
        const int stripe = round_to_int(band.row_stripe);
        const int colour = stripe >= 0 && stripe < stripe_count ? round_to_int(pattern[0][stripe]) : 0;
        draw_line(d, band.row_left, row, band.row_right, row, colour);
        if (band.row_toggle == 0) {
            band.row_left = band.row_step + band.row_left;
            band.row_right = band.row_step + band.row_right;
            // Equality turns the step, so row_left must land exactly on 193 or 233.
            if (band.row_left == 193 || band.row_left == 233) band.row_step = -band.row_step;
        }
        band.row_stripe = band.row_stripe - 1;
        if (band.row_stripe < 0) band.row_stripe = 319;
    }
    band.stripe_start = band.stripe_start - 2;
    // From 1 the start goes to -1 and so to 319.
    if (band.stripe_start < 0) band.stripe_start = 319;
}
