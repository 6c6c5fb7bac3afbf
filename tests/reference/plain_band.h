// The stripe band drawn the plain way, a line at a time with the drawing
// services: the reference that clear_and_draw_band is tested against.
#pragma once

#include "common/band.h"

// Draws the 350 rows into the active page with draw_line, stepping the band's
// values as the floats they are, then scrolls stripe_start by two. A stripe
// that rounds off the pattern draws its row in colour 0.
void plain_draw_band(stripe_band& band, const stripe_pattern& pattern, display& d);
