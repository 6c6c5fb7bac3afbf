// Two hundred single-pixel particles falling at three speeds, drawn only over
// black and the program's free colour, so the band and the sprite hide them.
#pragma once

#include <array>

#include "display/display.h"

constexpr int particle_count = 200;
constexpr int particle_kinds = 3;

struct particle_field {
    std::array<float, particle_count> particle_x{};    // column, 0 to 639
    std::array<float, particle_count> particle_y{};    // row, 0 to 349 after each step
    std::array<float, particle_count> particle_kind{}; // 0, 1 or 2: colour and fall speed
    // Set by each program: the colour of each kind, and the colour besides 0
    // that a particle may be drawn over.
    std::array<float, particle_kinds> particle_colours{};
    float free_colour = 0;
};

// Random columns, rows and kinds, drawn in that order for each particle.
void init_particles(particle_field& field, display& d);

// Moves each particle down kind + 1 rows, restarting it on row 0 with a new
// column and kind once it passes row 349, and draws it where the active page
// holds 0 or the free colour. Places and kinds round as set_pixel rounds; a
// particle off the page, or of a kind that rounds to no colour, is not drawn.
void step_particles(particle_field& field, display& d);
