#include "common/particles.h"

namespace {

constexpr float last_row = 349;
constexpr float last_column = page_width - 1;
constexpr float last_kind = particle_kinds - 1;
// 2^23: a float from 0 to 2^23 plus this is exact only when it is whole.
constexpr float whole_test = 8388608.0f;

float random_whole(display& d, float range) { return floor_value(next_random(d) * range); }

// 1 unless v is a whole number from 0 to high (NaN is not). Float arithmetic
// with no branch and no conversion, so a check of the whole field compiles to
// a few vector operations.
int off_range(float v, float high) { return ((v + whole_test) - whole_test != v) | (v < 0) | (v > high); }

bool field_on_page(const particle_field& f) {
    int off = 0;
    for (int k = 0; k < particle_count; ++k)
        off |= off_range(f.particle_x[k], last_column) | off_range(f.particle_y[k], last_row) |
               off_range(f.particle_kind[k], last_kind);
    return off == 0;
}

// Particle k, past the last row, starts again on row 0 with a new column and
// kind.
void restart(particle_field& field, display& d, int k) {
    field.particle_y[k] = 0; // the overshoot is dropped
    field.particle_x[k] = random_whole(d, page_width);
    field.particle_kind[k] = random_whole(d, particle_kinds);
}

// What get_pixel, the comparison and set_pixel do for particle k, for any
// values, each rounded once.
void draw_checked(const particle_field& field, display& d, const std::array<std::uint8_t, particle_kinds>& colours,
                  int free, int k) {
    std::uint8_t* pixel = pixel_on_page(d, field.particle_x[k], field.particle_y[k]);
    if (pixel != nullptr && (*pixel == 0 || *pixel == free)) *pixel = colours[round_to_int(field.particle_kind[k])];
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
    std::array<std::uint8_t, particle_kinds> colours{};
    for (int i = 0; i < particle_kinds; ++i)
        colours[i] = static_cast<std::uint8_t>(drawn_colour(d, round_to_int(field.particle_colours[i])));
    // All moves first, then the restarts in index order, then the pixels in
    // index order: the same values and the same random draws as moving and
    // drawing each particle in turn, since a move reads nothing of the page.
    for (int k = 0; k < particle_count; ++k) field.particle_y[k] = field.particle_kind[k] + field.particle_y[k] + 1;
    for (int k = 0; k < particle_count; ++k)
        if (field.particle_y[k] > last_row) restart(field, d, k);
    if (!field_on_page(field)) {
        for (int k = 0; k < particle_count; ++k) draw_checked(field, d, colours, free, k);
        return;
    }
    // Every value whole and on the page, every kind 0 to 2: truncating is
    // rounding and no range test is left. The pixels' places are worked out
    // apart from the loop that reads and writes them, which stays short, so
    // that many reads, scattered over the page, are under way at once.
    std::array<int, particle_count> at;
    for (int k = 0; k < particle_count; ++k)
        at[k] = static_cast<int>(field.particle_y[k]) * page_width + static_cast<int>(field.particle_x[k]);
    std::uint8_t* const page_start = d.pages[d.active_page].data();
    for (int k = 0; k < particle_count; ++k) {
        // Written back whatever it held: a branch on the pixel would be
        // mispredicted for every particle that lands on the band.
        std::uint8_t& pixel = page_start[at[k]];
        const unsigned v = pixel;
        const unsigned over = 0u - unsigned((v == 0) | (v == unsigned(free)));
        pixel = static_cast<std::uint8_t>(v ^ ((v ^ colours[static_cast<int>(field.particle_kind[k])]) & over));
    }
}
