#include "demo_b/demo_b.h"

#include "common/title_screen.h"

void start_demo(demo_b& p) {
    display& d = p.screen;
    show_title_screen(d);
    set_graphics_mode(d);
    clear_screen(d);
    p.sprite_x = 307;
    p.sprite_y = 161;
    p.particles.particle_colours = {8, 7, 15};
    p.particles.free_colour = 8;
    fill_stripe_pattern(p.stripes, p.data);
    // Nothing is cleared in between: step 2 draws over step 1, and each step
    // starts with the drawing colour of the one before.
    draw_frame_art(p, 1);
    capture_frame(p, 0, 1);
    draw_frame_art(p, 2);
    capture_frame(p, 1, 1);
    draw_frame_art(p, 3);
    capture_frame(p, 3, 62);
    draw_frame_art(p, 4);
    capture_frame(p, 2, 92);
    seed_random(d, clock_seconds(d));
    init_particles(p.particles, d);
    start_band(p.band);
}

void run_pass(demo_b& p) {
    display& d = p.screen;
    select_pages(d, p.page, 1 - p.page);
    wait_seconds(d, 0.03f);
    p.page = 1 - p.page;
    steer_and_pick_frame(p);
    advance_band(p.band);
    clear_and_draw_band(p.band, p.stripes, d);
    draw_sprite_frame(p, p.shown_frame, p.sprite_x, p.sprite_y);
    step_particles(p.particles, d);
}

void capture_frame(demo_b& p, int frame, int left) {
    sprite_frame& f = p.frame_table[frame];
    for (int j = 0; j < frame_width; ++j)
        for (int i = 0; i < frame_height; ++i)
            f[j][i] = static_cast<float>(get_pixel(p.screen, static_cast<float>(left + j), static_cast<float>(1 + i)));
    f.take_runs();
}

void draw_sprite_frame(demo_b& p, float frame, float x, float y) {
    const int k = round_to_int(frame);
    if (k >= 0 && k < frame_count) p.frame_table[k].draw(p.screen, x, y);
}

void steer_and_pick_frame(demo_b& p) {
    p.shown_frame = p.step_phase;
    p.key = poll_key(p.screen);
    // A pass without a key acts on the held one; Escape counts only when read.
    if (p.key.empty())
        p.key = p.held_key;
    else if (p.key == escape_key)
        end_program(p.screen);

    // Tried in this order; the first row whose key matches decides. A sideways
    // move right after the opposite sideways frame is refused for one pass, and
    // a diagonal moves only when both of its bounds allow it.
    const std::string& k = p.key;
    float& x = p.sprite_x;
    float& y = p.sprite_y;
    const bool up = y > -27;
    const bool down = y < 350;
    const bool left = x > -26;
    const bool right = x < 640;
    const bool was_right = p.last_frame == 3, was_left = p.last_frame == 2;
    if (k == "4") {
        if (!was_right && left) x -= 2, p.shown_frame = 2;
    } else if (k == "6") {
        if (!was_left && right) x += 2, p.shown_frame = 3;
    } else if (k == "7") {
        if (!was_right && up && left) y -= 2, x -= 2, p.shown_frame = 2;
    } else if (k == "9") {
        if (!was_left && up && right) y -= 2, x += 2, p.shown_frame = 3;
    } else if (k == "3") {
        if (!was_left && down && right) y += 2, x += 2, p.shown_frame = 3;
    } else if (k == "1") {
        if (!was_right && down && left) y += 2, x -= 2, p.shown_frame = 2;
    } else if (k == "8") {
        if (up) y -= 2;
    } else if (k == "2") {
        if (down) y += 2;
    }

    p.held_key = p.key;
    p.step_phase = 1 - p.step_phase;
    p.last_frame = p.shown_frame;
}
