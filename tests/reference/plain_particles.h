// Particle steps written with the services themselves: the reference that
// step_particles is tested against.
#pragma once

#include "common/particles.h"

// Moves, restarts and draws each particle in turn: get_pixel, then set_pixel,
// each rounding its own coordinates. A kind that rounds to no colour is not
// drawn.
void plain_step_particles(particle_field& f, display& d);
