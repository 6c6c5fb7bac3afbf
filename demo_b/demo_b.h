// Demo B: a small figure in four sprite frames, steered with the numeric
// keypad over the stripe band while the particles fall behind it. A direction
// key stays in effect until another key is read.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/band.h"
#include "common/particles.h"
#include "common/sprite_runs.h"
#include "common/stripe_data.h"
#include "display/display.h"

// The stripe colours as data text (stripe_colours.cpp).
extern const std::string_view demo_b_data_text;

constexpr int frame_count = 4;
constexpr int frame_width = 26;
constexpr int frame_height = 27;

// Colour numbers by (column, row); colour 0 is transparent.
using sprite_frame = sprite_picture<frame_width, frame_height>;

// The whole program state; it lives for the whole run.
struct demo_b {
    static constexpr const char* name = "demo_b";
    explicit demo_b(display& d) : screen(d) {}

    display& screen;
    float sprite_x = 0; // screen column of the sprite's top-left pixel
    float sprite_y = 0; // screen row of the sprite's top-left pixel
    // The page a pass selects to draw into. The pass turns it to the other
    // page before it draws, so it names the page the next pass draws into.
    float page = 0;
    std::string key;       // this pass's key, the held one when none was read
    std::string held_key;  // the key in effect from the previous pass
    float shown_frame = 0; // sprite frame drawn in this pass, 0 to 3
    float last_frame = 0;  // sprite frame drawn in the previous pass
    float step_phase = 0;  // 0 or 1, flipped every pass
    stripe_band band;
    stripe_pattern stripes{};
    data_reader data{demo_b_data_text};
    // 0 and 1 alternate at rest, 2 walks left, 3 walks right. Each frame's
    // runs are taken by capture_frame, and again after any write;
    // draw_sprite_frame blits them.
    std::array<sprite_frame, frame_count> frame_table{};
    particle_field particles;
};

// The title page and everything up to the frame loop: the four pictures are
// drawn on page 0, which is visible, and captured one after another.
void start_demo(demo_b& p);
// One pass of the frame loop. Ends the program on Escape, before anything of
// the pass is drawn.
void run_pass(demo_b& p);

// Drawing step 1 to 4 on the active page. Each step starts with the drawing
// colour the step before left: the steps rely on it.
void draw_frame_art(demo_b& p, int step);
// Copies columns left to left + 25, rows 1 to 27 of the active page into the
// frame.
void capture_frame(demo_b& p, int frame, int left);
// Draws the frame with its top-left pixel at (x, y), skipping colour 0 and
// whatever falls off the page; a frame number that does not round to 0 to 3
// draws nothing.
void draw_sprite_frame(demo_b& p, float frame, float x, float y);
// Reads at most one key, ends the program on Escape, moves the sprite for the
// key in effect and sets shown_frame.
void steer_and_pick_frame(demo_b& p);
