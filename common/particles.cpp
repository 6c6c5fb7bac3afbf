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
    for (int k = 0; k < particle_count; ++k) {
        field.particle_y[k] = field.particle_kind[k] + field.particle_y[k] + 1;
        if (field.particle_y[k] > last_row) {
            field.particle_y[k] = 0; // the overshoot is dropped
            field.particle_x[k] = random_whole(d, page_width);
            field.particle_kind[k] = random_whole(d, particle_kinds);
        }
        const int v = get_pixel(d, field.particle_x[k], field.particle_y[k]);
        if (v == 0 || v == round_to_int(field.free_colour))
            set_pixel(d, field.particle_x[k], field.particle_y[k],
                      round_to_int(field.particle_colours[round_to_int(field.particle_kind[k])]));
    }
}
