/*
 * Runs a program without a window on made-up time: a wait adds its ticks to a counter at once,
 * after typing the scripted keys that are due.
 */
#include "headless_backend.h"

#include <ctime>

int local_tick_count() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return read_tick_clock(local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec * 1e-9).ticks;
}

void headless_backend::poll_events(display& d) {
    if (!first_poll_text && d.mode == screen_mode::text) {
        first_poll_text = text_screen_lines(d);
        render_screen(d, first_poll_picture, false);
        render_screen(d, first_poll_picture_with_cursor, true);
    }
}

void headless_backend::wait_ticks(display& d, int n) {
    // Stops at the first key meant for a later pass, so a key out of order would hold back those
    // behind it.
    while (next_key_ < keys_during_passes.size() && keys_during_passes[next_key_].pass <= pass)
        push_key(d, keys_during_passes[next_key_++].key);
    ticks_ = static_cast<int>((static_cast<long long>(ticks_) + n) % ticks_per_day);
}
