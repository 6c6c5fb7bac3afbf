#include "tools/recording_backend.h"

#include <algorithm>

recording_backend::recording_backend(backend& inner, std::optional<int> start_ticks) : inner_(&inner) {
    if (start_ticks) offset_ = (*start_ticks - inner.tick_count() + ticks_per_day) % ticks_per_day;
}

int recording_backend::ticks_now() {
    return (inner_->tick_count() + offset_) % ticks_per_day;
}

int recording_backend::tick_count() {
    const int ticks = ticks_now();
    // The last read before the frame loop is the seed's: the programs read
    // the clock once, at the end of the set-up, and a read the window makes
    // for itself on the title page must not stand for it.
    if (pass_ < 0) clock_read_ = ticks;
    return ticks;
}

void recording_backend::note_new_keys(const display& d, int before) {
    if (pass_ < 0) return; // the title page's keys are taken at pass 0
    for (int i = before; i < d.key_count; ++i)
        keys_.during_passes.push_back({pass_, d.keys[(d.key_first + i) % key_buffer_size]});
}

// Keys reach the buffer only inside the inner backend's calls, and nothing
// takes one out there, so the buffer's growth across a call is what arrived.
// A backend that took keys out (or put them anywhere but at the end) would
// make a run no script can replay; that is noted, not guessed at.
template <class Call> void recording_backend::forward(display& d, Call call) {
    const int before = d.key_count;
    const int first = d.key_first;
    try {
        call();
    } catch (const program_ended&) {
        ended_by_platform_ = true;
        throw;
    }
    if (d.key_first != first || d.key_count < before) keys_lost_ = true;
    note_new_keys(d, std::min(before, d.key_count));
}

void recording_backend::poll_events(display& d) {
    if (!first_poll_text && d.mode == screen_mode::text) {
        first_poll_text = text_screen_lines(d);
        render_screen(d, first_poll_picture, false);
        render_screen(d, first_poll_picture_with_cursor, true);
    }
    forward(d, [&] { inner_->poll_events(d); });
}

void recording_backend::wait_ticks(display& d, int n) {
    forward(d, [&] { inner_->wait_ticks(d, n); });
}

void recording_backend::begin_pass(const display& d, int pass) {
    if (pass == 0 && pass_ < 0) {
        pass_ = 0;
        note_new_keys(d, 0);
    }
    pass_ = pass;
}

void recording_backend::drop_current_pass() {
    while (!keys_.during_passes.empty() && keys_.during_passes.back().pass == pass_)
        keys_.during_passes.pop_back();
}

key_script recording_backend::keys_seen() const {
    key_script keys = keys_;
    keys.type_ahead = {" "};
    return keys;
}
