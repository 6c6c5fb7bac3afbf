/*
 * Draws the artwork once, reads it back from the page as the sprite, then steers and redraws it in
 * passes that alternate between two pages. Capture, steering and drawing share one sprite
 * position, so the artwork must be captured before any pass moves it.
 */
#include "demo_a/demo_a.h"

#include "common/title_screen.h"

void start_demo(demo_a& p) {
    display& d = p.screen;
    show_title_screen(d);
    set_graphics_mode(d);
    clear_screen(d);
    // Also the corner capture_sprite reads from: 106 by 87 pixels cover columns 267 to 372 and
    // rows 110 to 196, where the artwork lies.
    p.sprite_x = 267;
    p.sprite_y = 110;
    p.particles.particle_colours = {3, 11, 15};
    p.particles.free_colour = 3;
    fill_stripe_pattern(p.stripes, p.data);
    draw_sprite_art(p);
    capture_sprite(p);
    seed_random(d, clock_seconds(d));
    init_particles(p.particles, d);
    start_band(p.band);
}

void run_pass(demo_a& p) {
    display& d = p.screen;
    select_pages(d, p.page, 1 - p.page);
    wait_seconds(d, 0.03f);
    p.key = poll_key(d);
    steer_sprite(p);
    p.page = 1 - p.page;
    advance_band(p.band);
    clear_and_draw_band(p.band, p.stripes, d);
    draw_sprite(p);
    step_particles(p.particles, d);
}

void capture_sprite(demo_a& p) {
    for (int i = 0; i < sprite_width; ++i)
        for (int j = 0; j < sprite_height; ++j)
            p.sprite_image[i][j] = static_cast<float>(get_pixel(p.screen, p.sprite_x + i, p.sprite_y + j));
    p.sprite_image.take_runs();
}

void draw_sprite(demo_a& p) {
    p.sprite_image.draw(p.screen, p.sprite_x, p.sprite_y);
}

void steer_sprite(demo_a& p) {
    // Tried in this order; the first entry whose key matches decides, and a
    // diagonal moves only when both of its bounds allow it.
    const std::string& k = p.key;
    float& x = p.sprite_x;
    float& y = p.sprite_y;
    // Tested before a step of 2, so the sprite can leave the page entirely: from row -86 it still
    // moves to -88.
    const bool up = y > -87;
    const bool down = y < 349;
    const bool left = x > -106;
    const bool right = x < 640;
    if (k == "8") {
        if (up) y -= 2;
    } else if (k == "2") {
        if (down) y += 2;
    } else if (k == "4") {
        if (left) x -= 2;
    } else if (k == "6") {
        if (right) x += 2;
    } else if (k == escape_key) {
        // Leaves the pass before the band or sprite is drawn.
        end_program(p.screen);
    } else if (k == "7") {
        if (up && left) y -= 2, x -= 2;
    } else if (k == "9") {
        if (up && right) y -= 2, x += 2;
    } else if (k == "3") {
        if (down && right) y += 2, x += 2;
    } else if (k == "1") {
        if (down && left) y += 2, x -= 2;
    }
}
