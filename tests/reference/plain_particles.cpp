/*
 * Steps and draws particles one by one, so one drawn earlier can block a later one landing on its
 * pixel.
 */
#include "tests/reference/plain_particles.h"

void plain_step_particles(particle_field& f, display& d) {
    for (int k = 0; k < particle_count; ++k) {
        // Kind 0 falls 1 row a step, kind 2 falls 3.
        f.particle_y[k] = f.particle_kind[k] + f.particle_y[k] + 1;
        if (f.particle_y[k] > 349) {
            f.particle_y[k] = 0;
            // x takes its random number before kind; swapping them changes both.
            f.particle_x[k] = floor_value(next_random(d) * 640);
            f.particle_kind[k] = floor_value(next_random(d) * 3);
        }
        const int kind = round_to_int(f.particle_kind[k]);
        if (kind < 0 || kind >= particle_kinds) continue;
        const int v = get_pixel(d, f.particle_x[k], f.particle_y[k]);
        if (v == 0 || v == round_to_int(f.free_colour))
            set_pixel(d, f.particle_x[k], f.particle_y[k], round_to_int(f.particle_colours[kind]));
    }
}
