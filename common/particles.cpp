#include "particles.h"

namespace {

constexpr float last_row = 349;

float random_whole(display& d, float range) { return floor_value(next_random(d) * range); }

} // namespace

void init_particles(particle_field& field, display& d) {
    for (int k = 0; k < particle_count; ++k) {
        field.particle_x[k] = random_whole(d, page_width);
        field.particle_y[k] = random_whole(d, page_height);
        field.particle_kind[k] = random_whole(d, particle_kinds);
    }
}

void step_particles(particle_field& field, display& d) {
    // What get_pixel, the comparison and set_pixel would do for each
    // particle, with each position rounded once and the colours once a step.
    const int free = round_to_int(field.free_colour);
    std::array<std::uint8_t, particle_kinds> colours{};
    for (int i = 0; i < particle_kinds; ++i)
        colours[i] = static_cast<std::uint8_t>(drawn_colour(d, round_to_int(field.particle_colours[i])));
    for (int k = 0; k < particle_count; ++k) {
        field.particle_y[k] = field.particle_kind[k] + field.particle_y[k] + 1;
        if (field.particle_y[k] > last_row) {
            field.particle_y[k] = 0; // the overshoot is dropped
            field.particle_x[k] = random_whole(d, page_width);
            field.particle_kind[k] = random_whole(d, particle_kinds);
        }
        std::uint8_t* pixel = pixel_on_page(d, field.particle_x[k], field.particle_y[k]);
        if (pixel != nullptr && (*pixel == 0 || *pixel == free)) *pixel = colours[round_to_int(field.particle_kind[k])];
    }
}
