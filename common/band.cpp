#include "common/band.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr float left_turn_low = 193;
constexpr float left_turn_high = 233;
constexpr float last_stripe = 319;

// One frame's row values. Stepped on integers when every one is whole and
// small enough for single precision to hold each step exactly, as the band's
// own steps keep them: then integer steps give the same values, row for row.
// Any other values are stepped as the floats they are.
template <class T> struct band_rows { T toggle, stripe, left, right, step; };

int nearest(int v) {
    return v;
}
int nearest(float v) {
    return round_to_int(v);
}

bool is_small_whole(float v) {
    return std::fabs(v) <= 65536.0f && v == std::trunc(v);
}

bool take_whole(const stripe_band& band, band_rows<int>& w) {
    for (const float v : {band.row_toggle, band.row_stripe, band.row_left, band.row_right, band.row_step})
        if (!is_small_whole(v)) return false;
    w = {int(band.row_toggle), int(band.row_stripe), int(band.row_left), int(band.row_right), int(band.row_step)};
    return w.stripe >= 0 && w.stripe <= int(last_stripe);
}

template <class T> void put_back(stripe_band& band, const band_rows<T>& r) {
    band.row_toggle = float(r.toggle);
    band.row_stripe = float(r.stripe);
    band.row_left = float(r.left);
    band.row_right = float(r.right);
    band.row_step = float(r.step);
}

// The 350 rows' spans, from each row's ends and stripe as drawing them as
// lines would round them. Both ends move one step every second row and turn
// where the left end meets a turning value. A stripe that rounds off the
// pattern, which only values set from outside give, draws its row in colour 0.
template <class T>
void step_rows(band_rows<T>& r, const std::array<int, stripe_count>& colours,
               std::array<row_span, page_height>& spans) {
    const T low = T(left_turn_low), high = T(left_turn_high);
    for (row_span& span : spans) {
        r.toggle = 1 - r.toggle;
        const int stripe = nearest(r.stripe);
        span = {nearest(r.left), nearest(r.right), stripe >= 0 && stripe < stripe_count ? colours[stripe] : 0};
        if (r.toggle == 0) {
            r.left = r.step + r.left;
            r.right = r.step + r.right;
            if (r.left == low || r.left == high) r.step = -r.step;
        }
        r.stripe = r.stripe - 1;
        if (r.stripe < 0) r.stripe = T(last_stripe);
    }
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
    if (!band.rounded || std::memcmp(band.rounded_from.data(), pattern[0].data(), sizeof band.rounded_from) != 0) {
        band.rounded_from = pattern[0];
        for (int i = 0; i < stripe_count; ++i)
            band.rounded_colour[i] = round_to_int(pattern[0][i]);
        band.rounded = true;
    }
    std::array<row_span, page_height> spans;
    if (band_rows<int> w{}; take_whole(band, w)) {
        step_rows(w, band.rounded_colour, spans);
        put_back(band, w);
    } else {
        band_rows<float> f{band.row_toggle, band.row_stripe, band.row_left, band.row_right, band.row_step};
        step_rows(f, band.rounded_colour, spans);
        put_back(band, f);
    }
    // The frame loops draw into the hidden page of the graphics mode. Clearing
    // the shown page is a change the display must hear of, and outside the
    // graphics mode clearing leaves the page, so the rows go over it as lines.
    if (d.mode != screen_mode::graphics || d.active_page == d.visible_page) clear_screen(d);
    if (d.mode == screen_mode::graphics)
        write_rows(d, spans.data(), page_height, 0);
    else
        for (int y = 0; y < page_height; ++y)
            draw_line(d, float(spans[y].x1), float(y), float(spans[y].x2), float(y), spans[y].colour);
    scroll_stripes(band);
}
