#include "common/band.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int left_turn_low = 193;
constexpr int left_turn_high = 233;
constexpr int last_stripe = 319;

// The stripe pattern's colours as the page takes them, by stripe index.
using stripe_colours = std::array<std::uint8_t, stripe_count>;

// Sixteen bytes that compile to one vector register where there is one.
using byte_block = std::uint8_t __attribute__((vector_size(16)));

// Blocks of v from both ends of p[0, n), `blocks` from each, overlapping in
// the middle where n is not their sum: 16 * blocks <= n <= 32 * blocks.
inline void put_blocks_from_both_ends(std::uint8_t* p, byte_block v, int n, int blocks) {
#pragma GCC unroll 8
    for (int i = 0; i < blocks; ++i) {
        std::memcpy(p + 16 * i, &v, 16);
        std::memcpy(p + n - 16 * (i + 1), &v, 16);
    }
}

// The blocks from each end that fill n bytes, 16 to 256, as above.
constexpr int blocks_for(int n) {
    return n >= 128 ? 8 : n >= 64 ? 4 : n >= 32 ? 2 : 1;
}

// The rows' values for one frame, as the frame loop steps them.
struct band_rows {
    float toggle, stripe, left, right, step;
};

band_rows take_rows(const stripe_band& band) {
    return {band.row_toggle, band.row_stripe, band.row_left, band.row_right, band.row_step};
}

void put_back(stripe_band& band, const band_rows& r) {
    band.row_toggle = r.toggle;
    band.row_stripe = r.stripe;
    band.row_left = r.left;
    band.row_right = r.right;
    band.row_step = r.step;
}

// Any values: each row rounded and clipped as drawing it as a line would. Both
// ends move one step after each row whose toggle turns 0 and turn where the
// left end meets a turning value; from row to row the stripe index falls by
// one (319 after 0). A stripe that rounds off the pattern, which only values
// set from outside give, draws its row in colour 0.
void draw_any_rows(band_rows& r, const stripe_colours& colours, std::uint8_t* page_start) {
    const float low = left_turn_low, high = left_turn_high;
    for (int y = 0; y < page_height; ++y) {
        r.toggle = 1 - r.toggle;
        const int stripe = round_to_int(r.stripe);
        const std::uint8_t colour = stripe >= 0 && stripe < stripe_count ? colours[stripe] : 0;
        int x1 = round_to_int(r.left), x2 = round_to_int(r.right);
        if (x2 < x1) std::swap(x1, x2);
        x1 = std::max(x1, 0);
        x2 = std::min(x2, page_width - 1);
        if (x1 <= x2) std::memset(page_start + y * page_width + x1, colour, std::size_t(x2 - x1 + 1));
        if (r.toggle == 0) {
            r.left = r.step + r.left;
            r.right = r.step + r.right;
            if (r.left == low || r.left == high) r.step = -r.step;
        }
        r.stripe = r.stripe - 1;
        if (r.stripe < 0) r.stripe = last_stripe;
    }
}

// The band as the programs keep it: whole values, a toggle of 0 or 1, a stripe
// on the pattern, and a left end between the turning values that steps by one
// towards the inside at either of them, so that it stays between them all
// frame; a width of 16 to 256 pixels then keeps every row on the page, and
// none is clipped. The steps on whole floats this small are exact, so integer
// steps give the same values.
struct zigzag_rows {
    int toggle, stripe, left, width, step;
};

bool is_whole(float v, float low, float high) {
    return v >= low && v <= high && v == std::trunc(v);
}

bool take_zigzag(const band_rows& r, zigzag_rows& z) {
    if (!(r.toggle == 0 || r.toggle == 1) || !(r.step == 1 || r.step == -1)) return false;
    if (!is_whole(r.stripe, 0, last_stripe) || !is_whole(r.left, left_turn_low, left_turn_high)) return false;
    if ((r.left == left_turn_low && r.step < 0) || (r.left == left_turn_high && r.step > 0)) return false;
    const float width = r.right - r.left + 1;
    if (!is_whole(width, 16, 256)) return false;
    z = {int(r.toggle), int(r.stripe), int(r.left), int(width), int(r.step)};
    return true;
}

// The ends move after every second row: the first if the toggle starts at 1,
// the second if at 0, as flipping it makes 0 there. 350 rows flip it back.
template <int Blocks> void draw_zigzag_rows(zigzag_rows& z, const stripe_colours& colours, std::uint8_t* page_start) {
    const int moving_parity = 1 - z.toggle;
    std::uint8_t* row = page_start + z.left;
    for (int y = 0; y < page_height; ++y) {
        put_blocks_from_both_ends(row, byte_block{} + colours[z.stripe], z.width, Blocks);
        z.stripe = z.stripe == 0 ? last_stripe : z.stripe - 1;
        row += page_width;
        if ((y & 1) == moving_parity) {
            z.left += z.step;
            row += z.step;
            if (z.left == left_turn_low || z.left == left_turn_high) z.step = -z.step;
        }
    }
}

void draw_zigzag(band_rows& r, zigzag_rows& z, const stripe_colours& colours, std::uint8_t* page_start) {
    switch (blocks_for(z.width)) {
    case 8:
        draw_zigzag_rows<8>(z, colours, page_start);
        break;
    case 4:
        draw_zigzag_rows<4>(z, colours, page_start);
        break;
    case 2:
        draw_zigzag_rows<2>(z, colours, page_start);
        break;
    default:
        draw_zigzag_rows<1>(z, colours, page_start);
        break;
    }
    r = {float(z.toggle), float(z.stripe), float(z.left), float(z.left + z.width - 1), float(z.step)};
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

void clear_and_draw_band(stripe_band& band, const stripe_pattern& pattern, display& d) {
    if (!band.colours_taken || (band.colours_drawing >= 0 && band.colours_drawing != d.colour) ||
        std::memcmp(band.colours_from.data(), pattern[0].data(), sizeof band.colours_from) != 0) {
        band.colours_from = pattern[0];
        band.colours_drawing = -1;
        for (int i = 0; i < stripe_count; ++i) {
            const int c = round_to_int(pattern[0][i]);
            if (c == drawing_colour) band.colours_drawing = d.colour;
            band.colours[i] = drawn_colour(d, c);
        }
        band.colours_taken = true;
    }
    // Clearing the shown page is a change the display must hear of; outside
    // the graphics mode clearing leaves the page, and the rows go over it.
    clear_screen(d);
    std::uint8_t* const page_start = d.pages[d.active_page].data();
    band_rows r = take_rows(band);
    if (zigzag_rows z; take_zigzag(r, z))
        draw_zigzag(r, z, band.colours, page_start);
    else
        draw_any_rows(r, band.colours, page_start);
    put_back(band, r);
    scroll_stripes(band);
}
