#include "web_backend.h"

#include <emscripten.h>

#include <cmath>
#include <exception>

#include "web_clock.h"
#include "web_key_map.h"

namespace {

constexpr double cursor_half_period_ms = cursor_blink_ms;

// Polls closer together than this, finding nothing, are a program waiting for
// a key in a loop; the next such poll sleeps idle_sleep_ms.
constexpr double quick_succession_ms = 5;
constexpr int idle_sleep_ms = 10;
// A program that polls without ever waiting still lets the page run this often.
constexpr double longest_busy_ms = 100;

constexpr int key_field_size = 32;

// clang-format off
EM_JS(void, page_show, (const std::uint32_t* rgba, int width, int height), {
    Module.page.show(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
});

// The oldest key record the page has queued, or -1 when none is waiting:
// bit 0 is a press (else a release), bits 1 to 4 Shift, Ctrl, Alt and AltGr.
EM_JS(int, page_take_key, (char* key, char* code, int field_size, double* time_ms), {
    const e = Module.page.takeKey();
    if (!e) return -1;
    stringToUTF8(String(e.key || ""), key, field_size);
    stringToUTF8(String(e.code || ""), code, field_size);
    HEAPF64[time_ms >> 3] = typeof e.time === "number" ? e.time : performance.now();
    return (e.type === "up" ? 0 : 1) | (e.shift ? 2 : 0) | (e.ctrl ? 4 : 0) | (e.alt ? 8 : 0) | (e.altGraph ? 16 : 0);
});

EM_JS(double, page_seconds_since_midnight, (), {
    const now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() + now.getMilliseconds() / 1000;
});

EM_JS(void, page_set_state, (const char* state, const char* detail), {
    Module.page.setState(UTF8ToString(state), UTF8ToString(detail));
});
// clang-format on

} // namespace

web_backend::web_backend(web_options options)
    : options_(options), virtual_ticks_(options.start_ticks.value_or(0) % ticks_per_day),
      started_ms_(emscripten_get_now()), last_yield_ms_(started_ms_) {
    // Little-endian words whose bytes are R, G, B, A, as ImageData holds them.
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        const std::uint32_t rgb = standard_palette[i];
        palette_[i] = 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
    }
}

bool web_backend::cursor_phase_on(double now_ms) const {
    return static_cast<long long>((now_ms - started_ms_) / cursor_half_period_ms) % 2 == 0;
}

bool web_backend::picture_stale(const display& d, double now_ms) const {
    return !shown_anything_ || d.version != shown_version_ ||
           (d.mode == screen_mode::text && cursor_phase_on(now_ms) != shown_cursor_on_);
}

void web_backend::present(const display& d) {
    core_presented_ = true;
    draw(d);
}

void web_backend::draw(const display& d) {
    const bool cursor_on = cursor_phase_on(emscripten_get_now());
    render_screen(d, *picture_, d.mode == screen_mode::text && cursor_on);
    for (std::size_t i = 0; i < picture_->size(); ++i) rgba_[i] = palette_[(*picture_)[i] & 15];
    page_show(rgba_.data(), page_width, page_height);
    shown_anything_ = true;
    shown_version_ = d.version;
    shown_cursor_on_ = cursor_on;
}

int web_backend::deliver_keys(display& d) {
    int count = 0;
    char key[key_field_size];
    char code[key_field_size];
    double time_ms = 0;
    for (int flags; (flags = page_take_key(key, code, key_field_size, &time_ms)) >= 0; ++count) {
        const browser_key e{(flags & 1) != 0, code,          key, (flags & 2) != 0, (flags & 4) != 0,
                            (flags & 8) != 0, (flags & 16) != 0, time_ms};
        deliver_browser_key(keyboard_, d, e);
    }
    deliver_repeats(keyboard_, d, emscripten_get_now());
    return count;
}

int web_backend::sleep_ms(display& d, int ms) {
    emscripten_sleep(static_cast<unsigned>(ms));
    last_yield_ms_ = emscripten_get_now();
    const int count = deliver_keys(d);
    if (picture_stale(d, emscripten_get_now())) draw(d);
    return count;
}

void web_backend::poll_events(display& d) {
    const double start = emscripten_get_now();
    const bool waiting_loop = last_poll_empty_ && !core_presented_ && d.version == last_poll_version_ &&
                              start - last_poll_end_ms_ < quick_succession_ms;
    core_presented_ = false;

    int count = 0;
    if (waiting_loop) {
        count = sleep_ms(d, idle_sleep_ms);
    } else if (start - last_yield_ms_ > longest_busy_ms) {
        count = sleep_ms(d, 0);
    } else {
        count = deliver_keys(d);
        if (picture_stale(d, emscripten_get_now())) draw(d);
    }

    last_poll_empty_ = count == 0;
    last_poll_version_ = d.version;
    last_poll_end_ms_ = emscripten_get_now();
}

int web_backend::tick_count() {
    if (options_.start_ticks) return virtual_ticks_;
    return read_tick_clock(page_seconds_since_midnight()).ticks;
}

void web_backend::wait_ticks(display& d, int n) {
    if (n <= 0) return;
    deliver_keys(d);
    if (picture_stale(d, emscripten_get_now())) draw(d);
    if (options_.hold_at_wait && waits_ == *options_.hold_at_wait) hold(d);
    ++waits_;

    if (options_.start_ticks) {
        // The virtual count moves by exactly n; the sleep only paces the run.
        for (int i = 0; i < n; ++i) sleep_ms(d, static_cast<int>(std::lround(seconds_per_tick * 1000)));
        virtual_ticks_ = (virtual_ticks_ + n) % ticks_per_day;
    } else {
        // Counting changes rather than computing a deadline keeps the wait
        // short when midnight comes or the wall clock is set.
        int last = tick_count();
        for (int changes = 0; changes < n;) {
            sleep_ms(d, web_clock::ms_to_next_tick(page_seconds_since_midnight()));
            const int now = tick_count();
            if (now != last) {
                ++changes;
                last = now;
            }
        }
    }
    last_poll_empty_ = false;
}

void web_backend::hold(display& d) {
    page_set_state("held", "");
    for (;;) sleep_ms(d, 100);
}

void run_in_page(const web_options& options, const std::function<void(display&)>& program) {
    web_backend platform(options);
    // The display holds both pages; the heap suits it better than the stack.
    const auto d = std::make_unique<display>(platform);
    page_set_state("running", "");
    try {
        program(*d);
        page_set_state("ended", "");
    } catch (const program_ended&) {
        page_set_state("ended", "");
    } catch (const std::exception& e) {
        page_set_state("failed", e.what());
    }
}
