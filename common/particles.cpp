#include "common/particles.h"

#include <cstring>

namespace {

constexpr float last_row = 349;

float random_whole(display& d, float range) {
    return floor_value(next_random(d) * range);
}

// 1.5 x 2^23: a float of magnitude below 2^22 plus this lands where floats
// are 1 apart, so the sum is rounded to whole, ties to even, and its bits
// count up from this one's as the whole number does.
constexpr float rounding_offset = 12582912.0f;

// The bits of v, as std::bit_cast gives them; the browser build's library has
// no bit_cast.
unsigned bits_of(float v) {
    unsigned u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// round_to_int of v as an unsigned wherever that is 0 to 2^22 (NaN gives 0,
// as there); any other v comes out as 2^22 or more. Float and integer
// arithmetic with no branch and no conversion, so the loop over the field
// compiles to a few vector operations.
unsigned nearest(float v) {
    return (bits_of(v + rounding_offset) - bits_of(rounding_offset)) & (0u - unsigned(v == v));
}

// Particle k, past the last row, starts again on row 0 with a new column and
// kind.
void restart(particle_field& field, display& d, int k) {
    field.particle_y[k] = 0; // the overshoot is dropped
    field.particle_x[k] = random_whole(d, page_width);
    field.particle_kind[k] = random_whole(d, particle_kinds);
}

} // namespace

void init_particles(particle_field& field, display& d) {
    for (int k = 0; k < particle_count; ++k) {
        field.particle_x[k] = random_whole(d, page_width);
        field.particle_y[k] = random_whole(d, page_height);
        field.particle_kind[k] = random_whole(d, particle_kinds);
    }
}

void step_particles(particle_field& field, display& d) {
    const int free = round_to_int(field.free_colour);
    // What a particle leaves on a pixel, by its kind (times 16) and the
    // pixel's colour: its own colour over 0 and the free colour, the pixel as
    // it was over any other. The last kind stands for the particles that are
    // not drawn and leaves every pixel as it was. Pages hold colour numbers,
    // 0 to 15.
    std::array<std::uint8_t, (particle_kinds + 1) * 16> leaves;
    for (int kind = 0; kind <= particle_kinds; ++kind) {
        const std::uint8_t colour =
            kind < particle_kinds ? drawn_colour(d, round_to_int(field.particle_colours[kind])) : 0;
        for (int v = 0; v < 16; ++v)
            leaves[kind * 16 + v] =
                kind < particle_kinds && (v == 0 || v == free) ? colour : static_cast<std::uint8_t>(v);
    }
    // All moves first, then the restarts in index order, then the pixels in
    // index order: the same values and the same random draws as moving and
    // drawing each particle in turn, since a move reads nothing of the page.
    int restarts = 0;
    for (int k = 0; k < particle_count; ++k) {
        field.particle_y[k] = field.particle_kind[k] + field.particle_y[k] + 1;
        restarts += field.particle_y[k] > last_row;
    }
    for (int k = 0; restarts > 0; ++k)
        if (field.particle_y[k] > last_row) {
            restart(field, d, k);
            --restarts;
        }
    // Each particle's pixel and kind, rounded and clipped once. A particle off
    // the page or of a kind that has no colour, which only values set from
    // outside give, reads pixel 0 and writes it back as it was. The places are
    // worked out apart from the loop that reads and writes the pixels, which
    // stays short, so that many reads, scattered over the page, are under way
    // at once.
    std::array<unsigned, particle_count> at, kind;
    for (int k = 0; k < particle_count; ++k) {
        const unsigned x = nearest(field.particle_x[k]), y = nearest(field.particle_y[k]);
        const unsigned c = nearest(field.particle_kind[k]);
        const unsigned on = 0u - unsigned((x < page_width) & (y < page_height) & (c < particle_kinds));
        at[k] = (y * page_width + x) & on;
        kind[k] = ((c * 16) & on) | (particle_kinds * 16 & ~on);
    }
    std::uint8_t* const page_start = d.pages[d.active_page].data();
    for (int k = 0; k < particle_count; ++k) {
        // Written back whatever it held: a branch on the pixel would be
        // mispredicted for every particle that lands on the band.
        std::uint8_t& pixel = page_start[at[k]];
        pixel = leaves[kind[k] | (pixel & 15u)];
    }
}
