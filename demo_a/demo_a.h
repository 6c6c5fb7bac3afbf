// Demo A: a raised two-letter monogram steered with the numeric keypad over
// the stripe band while the particles fall behind it.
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
extern const std::string_view demo_a_data_text;

constexpr int sprite_width = 106;
constexpr int sprite_height = 87;

// The whole program state; it lives for the whole run.
struct demo_a {
    static constexpr const char* name = "demo_a";
    explicit demo_a(display& d) : screen(d) {}

    display& screen;
    float sprite_x = 0; // screen column of the sprite's left edge
    float sprite_y = 0; // screen row of the sprite's top edge
    // The page a pass selects to draw into. The pass turns it to the other
    // page before it draws, so it names the page the next pass draws into.
    float page = 0;
    std::string key; // what this pass's poll_key returned
    stripe_band band;
    stripe_pattern stripes{};
    data_reader data{demo_a_data_text};
    // Colour numbers by (column, row); colour 0 is transparent. Its runs are
    // taken by capture_sprite, and again after any write; draw_sprite blits them.
    sprite_picture<sprite_width, sprite_height> sprite_image;
    particle_field particles;
};

// The title page and everything up to the frame loop.
void start_demo(demo_a& p);
// One pass of the frame loop. Ends the program on Escape.
void run_pass(demo_a& p);

void draw_sprite_art(demo_a& p);
// The first `count` of the artwork's four layers (face, gloss, border and
// side faces, highlights); draw_sprite_art draws all four.
void draw_sprite_art_layers(demo_a& p, int count);
void capture_sprite(demo_a& p);
void draw_sprite(demo_a& p);
void steer_sprite(demo_a& p);
