// The stripe band: 350 lines, one per screen row, 214 pixels wide, whose ends
// zig-zag between fixed turning values while the band scrolls upward.
#pragma once

#include <array>
#include <cstdint>

#include "common/stripe_data.h"
#include "display/display.h"

struct stripe_band {
    // Kept from frame to frame; the program sets the first three at start-up.
    float band_left = 0;    // left end of the line on row 0
    float band_right = 0;   // right end of the line on row 0
    float band_step = 0;    // +1 or -1, the direction both ends move in
    float stripe_start = 0; // stripe index that row 0 takes, 0 to 319
    float row_toggle = 0;   // flipped once per drawn row, carried across frames

    // Working copies for one frame's rows.
    float row_stripe = 0;
    float row_left = 0;
    float row_right = 0;
    float row_step = 0;

    // The stripe pattern's entries (0, i) as the colours their rows draw in,
    // with the values they came from and the drawing colour they took where
    // an entry stands for it (-1 where none does): clear_and_draw_band works
    // them out again only when one of those has changed, not 350 times a
    // frame.
    std::array<float, stripe_count> colours_from{};
    std::array<std::uint8_t, stripe_count> colours{};
    int colours_drawing = -1;
    bool colours_taken = false;
};

// The start values: centred on the screen, moving right.
void start_band(stripe_band& band);

// Moves both ends one step, turning at 193 and 233, and takes the working
// copies for this frame.
void advance_band(stripe_band& band);

// Clears the active page and draws the 350 rows into it, each a line from the
// row's left end to its right end in its stripe's colour. From row to row the
// stripe index falls by one (319 after 0) and, every second row, both ends
// move a step, turning as advance_band turns them. Then scrolls stripe_start
// by two. The same pixels and state as clear_screen and a draw_line for each
// row; the band as the programs keep it, whole values zig-zagging between the
// turning values, is stepped on integers and written without clipping.
void clear_and_draw_band(stripe_band& band, const stripe_pattern& pattern, display& d);
