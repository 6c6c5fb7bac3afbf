#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

#include "platform/web/web_clock.h"
#include "platform/web/web_key_map.h"

namespace {

// Polls closer together than this, finding nothing, are a program waiting for
// a key in a loop; the next such poll sleeps until there is input.
constexpr double quick_succession_ms = 5;
// A program that polls without ever waiting still lets the page run this often.
constexpr double longest_busy_ms = 100;

constexpr int key_field_size = 32;

// The screen is spread and put in bands of rows of about this many bytes,
// small enough to stay in a core's cache from the spread to the put: after a
// tick's sleep a screen-sized buffer is cold, and writing just the changes
// into it cost as much as spreading whole bands here.
constexpr int band_bytes = 160 * 1024;

// clang-format off
// Puts rows [0, rows) of the band of w x h RGBA pixels at rgba on the canvas
// at (x, y), when the canvas is still screen_w x screen_h; the page keeps one
// ImageData over the band.
EM_JS(void, page_show_rows, (const std::uint32_t* rgba, int w, int h, int x, int y, int rows, int screen_w, int screen_h), {
    Module.page.showRows(HEAPU8.buffer, rgba, w, h, x, y, rows, screen_w, screen_h);
});

// The 640 x 350 RGBA pixels at rgba into the page's picture canvas.
EM_JS(void, page_put_picture, (const std::uint32_t* rgba), {
    Module.page.putPicture(HEAPU8.buffer, rgba);
});

// The screen canvas's size in its own pixels.
EM_JS(void, page_screen_size, (int* w, int* h), {
    const size = Module.page.screenSize();
    HEAP32[w >> 2] = size[0];
    HEAP32[h >> 2] = size[1];
});

// The cursor's cell with the cursor drawn, as the screen shows it there: the
// canvas rectangle (x, y, w, h), w * h RGBA pixels at rgba. The page lays it
// over the screen blinking, half_period_ms on and as long off, so a blink
// neither wakes the program nor changes a canvas.
EM_JS(void, page_set_cursor_cell, (const std::uint32_t* rgba, int x, int y, int w, int h, int half_period_ms), {
    Module.page.setCursorCell(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), x, y, w, h, half_period_ms);
});

// Shows the cursor (blinking) or hides it.
EM_JS(void, page_show_cursor, (int on), {
    Module.page.showCursor(on !== 0);
});

// Resolves at the page's next key, touch or gamepad event, or after
// timeout_ms (never, when negative).
EM_ASYNC_JS(void, page_wait_for_input, (int timeout_ms), {
    await Module.page.waitForInput(timeout_ms);
});

// Resolves after ms milliseconds of the page being shown: a hidden page
// sets no timers.
EM_ASYNC_JS(void, page_sleep, (int ms), {
    await Module.page.sleep(ms);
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

EM_JS(void, page_set_screen, (const char* mode), {
    Module.page.setScreen(UTF8ToString(mode));
});

// Lines about the address parameters, one a line; empty for none.
EM_JS(void, page_say, (const char* lines), {
    Module.page.say(UTF8ToString(lines));
});

// Run again on a held page.
EM_JS(int, page_leaving_hold, (), {
    return Module.page.leavingHold() ? 1 : 0;
});

// clock is -1 when the program never read it; run is the same run in the
// link's compact form.
EM_JS(void, page_offer_link, (int clock, const char* keys, int passes, const char* run), {
    Module.page.offerLink(clock, UTF8ToString(keys), passes, UTF8ToString(run));
});

// What the text screen says, its lines with text, for screen readers.
EM_JS(void, page_set_text, (const char* lines), {
    Module.page.setText(UTF8ToString(lines));
});
// clang-format on

// Thrown out of a hold when the page asks for Run again.
struct hold_left {};

// The backend of the run in progress, for the page's redraw and picture.
web_backend* live_backend = nullptr;
// One run at a time: a call while one is in progress (asleep in a wait) is refused.
bool run_in_progress = false;

// The text screen's rows with text in them, trailing blanks cut, one a line;
// characters outside printable ASCII read as blanks.
std::string screen_text(const display& d) {
    std::string lines;
    for (int row = 0; row < text_rows; ++row) {
        std::string line;
        for (int column = 0; column < text_columns; ++column) {
            const char c = d.text.cells[row * text_columns + column];
            line += c >= 0x20 && c < 0x7F ? c : ' ';
        }
        line.erase(line.find_last_not_of(' ') + 1);
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        lines += line.substr(first) + '\n';
    }
    return lines;
}

} // namespace

// The top of the heap and the size of the memory, for the page's memory
// test: both stay put once a run has started, however long it goes.
extern "C" EMSCRIPTEN_KEEPALIVE std::uintptr_t page_heap_top() {
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}
// The screen drawn again at the canvas's size, when the page has resized it;
// nothing before a run has shown anything or after it ended.
extern "C" EMSCRIPTEN_KEEPALIVE void page_redraw() {
    if (live_backend) live_backend->redraw();
}

// The picture last shown into the page's picture canvas, one canvas pixel a
// screen pixel; nothing when no run is in progress.
extern "C" EMSCRIPTEN_KEEPALIVE void page_picture() {
    if (live_backend) page_put_picture(live_backend->picture_rgba());
}

extern "C" EMSCRIPTEN_KEEPALIVE std::size_t page_memory_bytes() {
    return __builtin_wasm_memory_size(0) * 65536;
}

web_backend::web_backend(web_options options)
    : options_(std::move(options)), virtual_ticks_(options_.start_ticks.value_or(0) % ticks_per_day),
      last_yield_ms_(emscripten_get_now()) {
    // Little-endian words whose bytes are R, G, B, A, as ImageData holds them.
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        const std::uint32_t rgb = standard_palette[i];
        palette_[i] = 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
    }
    live_backend = this;
}

web_backend::~web_backend() {
    if (live_backend != this) return;
    live_backend = nullptr;
    // The page keeps the last picture for as long as nothing runs.
    if (shown_anything_) page_put_picture(picture_rgba());
}

bool web_backend::picture_stale(const display& d) const {
    return !shown_anything_ || d.version != shown_version_;
}

void web_backend::present(const display& d) {
    core_presented_ = true;
    if (waits_ < options_.quick_waits) return;
    draw(d);
}

bool web_backend::fit_screen() {
    int w = 0, h = 0;
    page_screen_size(&w, &h);
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w == spreader_.width() && h == spreader_.height()) return false;
    // Made again only when the canvas changes size, never per frame.
    spreader_.lay_out(w, h, palette_);
    const spread_math::area box = spreader_.box();
    band_rows_ = std::clamp(band_bytes / std::max(1, box.w * 4), 1, std::max(1, box.h));
    band_.assign(static_cast<std::size_t>(std::max(box.w, 0)) * band_rows_, palette_[0]);
    return true;
}

void web_backend::show(const page& picture, bool everything) {
    shown_picture_ = &picture;
    const spread_math::area box = spreader_.box();
    if (box.w <= 0 || box.h <= 0 || !spreader_.take_changes(picture, everything)) return;
    // Band by band, the rows from the first that changed to the last: spread
    // into the band and put from it while it is still in the cache. The bars
    // stay as the canvas was cleared, black.
    for (int y0 = 0; y0 < box.h; y0 += band_rows_) {
        const page_spreader::row_span rows = spreader_.changed_rows(y0, std::min(y0 + band_rows_, box.h));
        if (rows.from == rows.to) continue;
        spreader_.draw_rows(picture, rows.from, rows.to, band_.data());
        page_show_rows(band_.data(), box.w, band_rows_, box.x, box.y + rows.from, rows.to - rows.from,
                       spreader_.width(), spreader_.height());
    }
}

void web_backend::show_cursor_cell(const display& d) {
    const int x0 = (d.text.cursor_column - 1) * glyph_width;
    const int y0 = (d.text.cursor_row - 1) * glyph_height;
    const spread_math::area r = spreader_.reach(x0, y0, glyph_width, glyph_height);
    if (r.w <= 0 || r.h <= 0) return;
    cursor_cell_.resize(static_cast<std::size_t>(r.w) * r.h);
    spreader_.draw_part(*text_on_, r, cursor_cell_.data());
    page_set_cursor_cell(cursor_cell_.data(), r.x, r.y, r.w, r.h, cursor_blink_ms);
}

void web_backend::draw(const display& d) {
    const bool text = d.mode == screen_mode::text;
    const bool mode_changed = !shown_anything_ || shown_mode_ != d.mode;
    if (mode_changed) page_set_screen(text ? "text" : "graphics");
    if (mode_changed && !text) page_set_text("");
    const bool resized = fit_screen();

    const page* picture = &d.pages[d.visible_page];
    bool text_changed = false;
    if (text) {
        text_changed = !text_rendered_ || rendered_version_ != d.version;
        if (text_changed) {
            page_set_text(screen_text(d).c_str());
            render_screen(d, *text_off_, false);
            render_screen(d, *text_on_, true);
            rendered_version_ = d.version;
            text_rendered_ = true;
        }
        // The screen shows the text without the cursor; the page lays the
        // cursor's cell over it when the cursor is on.
        picture = text_off_.get();
    }
    show(*picture, mode_changed || resized);
    if (text && (text_changed || mode_changed || resized)) show_cursor_cell(d);
    if (mode_changed) page_show_cursor(text ? 1 : 0);

    shown_display_ = &d;
    shown_anything_ = true;
    shown_mode_ = d.mode;
    shown_version_ = d.version;
}

void web_backend::redraw() {
    if (!shown_anything_ || shown_picture_ == nullptr) return;
    fit_screen();
    show(*shown_picture_, true);
    if (shown_mode_ == screen_mode::text) show_cursor_cell(*shown_display_);
}

const std::uint32_t* web_backend::picture_rgba() {
    const page& shown = spreader_.shown();
    for (std::size_t i = 0; i < shown.size(); ++i)
        rgba_[i] = palette_[shown[i] & 15];
    return rgba_.data();
}

void web_backend::log_taken(const display& d, int before) {
    for (int i = before; i < d.key_count; ++i)
        log_.key_taken(d.keys[(d.key_first + i) % key_buffer_size]);
}

int web_backend::take(display& d, const std::string& key) {
    const int before = d.key_count;
    push_key(d, key);
    log_taken(d, before);
    return d.key_count - before;
}

int web_backend::deliver_keys(display& d) {
    // Nothing reads the buffer in here, so what it gains is what it took.
    const int before = d.key_count;
    int count = 0;
    char key[key_field_size];
    char code[key_field_size];
    double time_ms = 0;
    for (int flags; (flags = page_take_key(key, code, key_field_size, &time_ms)) >= 0; ++count) {
        const browser_key e{(flags & 1) != 0,  code,   key, (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0,
                            (flags & 16) != 0, time_ms};
        deliver_browser_key(keyboard_, d, e);
    }
    deliver_repeats(keyboard_, d, emscripten_get_now());
    log_taken(d, before);
    return count + (d.key_count - before);
}

int web_backend::sleep_ms(display& d, int ms) {
    page_sleep(ms);
    last_yield_ms_ = emscripten_get_now();
    const int count = deliver_keys(d);
    if (picture_stale(d)) draw(d);
    return count;
}

int web_backend::sleep_until_input(display& d) {
    // The cursor blinks by itself; only a held key's next repeat wakes the
    // program before the next input.
    double wake_ms = -1;
    if (const auto repeat = next_repeat_ms(keyboard_)) wake_ms = std::max(0.0, *repeat - emscripten_get_now()) + 1;
    const int timeout_ms = wake_ms < 0 ? -1 : static_cast<int>(std::ceil(wake_ms));
    page_wait_for_input(timeout_ms);
    last_yield_ms_ = emscripten_get_now();
    const int count = deliver_keys(d);
    if (picture_stale(d)) draw(d);
    return count;
}

void web_backend::poll_events(display& d) {
    // The visitor's keys come after the passes run quickly, and the pass
    // before them is drawn as the run drew it.
    if (options_.quick_waits > 0 && waits_ <= options_.quick_waits) return;
    const double start = emscripten_get_now();
    // Keys already in the buffer are read at once, not after a sleep.
    const bool waiting_loop = last_poll_empty_ && d.key_count == 0 && !core_presented_ &&
                              d.version == last_poll_version_ && start - last_poll_end_ms_ < quick_succession_ms;
    core_presented_ = false;

    int count = 0;
    if (waiting_loop) {
        count = sleep_until_input(d);
    } else if (start - last_yield_ms_ > longest_busy_ms) {
        count = sleep_ms(d, 0);
    } else {
        count = deliver_keys(d);
        if (picture_stale(d)) draw(d);
    }

    last_poll_empty_ = count == 0;
    last_poll_version_ = d.version;
    last_poll_end_ms_ = emscripten_get_now();
}

int web_backend::real_ticks() const {
    return read_tick_clock(page_seconds_since_midnight()).ticks;
}

int web_backend::tick_count() {
    const int ticks = options_.start_ticks ? virtual_ticks_ : real_ticks();
    log_.clock_read(ticks);
    return ticks;
}

void web_backend::wait_ticks(display& d, int n) {
    if (n <= 0) return;
    const int pass = waits_;
    log_.wait_begins(d, pass);
    const auto& scripted = options_.keys.during_passes;
    while (next_scripted_ < scripted.size() && scripted[next_scripted_].pass <= pass)
        take(d, scripted[next_scripted_++].key);
    if (pass < options_.quick_waits) {
        ++waits_;
        virtual_ticks_ = (virtual_ticks_ + n) % ticks_per_day;
        // The browser still gets the processor now and then; the page's keys
        // stay queued.
        if (emscripten_get_now() - last_yield_ms_ > longest_busy_ms) {
            page_sleep(0);
            last_yield_ms_ = emscripten_get_now();
        }
        return;
    }
    deliver_keys(d);
    if (picture_stale(d)) draw(d);
    if (options_.hold_at_wait && pass == *options_.hold_at_wait) hold(d);
    ++waits_;

    if (options_.start_ticks) {
        // The virtual count moves by exactly n; the sleep only paces the run.
        for (int i = 0; i < n; ++i)
            sleep_ms(d, static_cast<int>(std::lround(seconds_per_tick * 1000)));
        virtual_ticks_ = (virtual_ticks_ + n) % ticks_per_day;
    } else {
        // Counting changes rather than computing a deadline keeps the wait
        // short when midnight comes or the wall clock is set.
        int last = real_ticks();
        for (int changes = 0; changes < n;) {
            sleep_ms(d, web_clock::ms_to_next_tick(page_seconds_since_midnight()));
            const int now = real_ticks();
            if (now != last) {
                ++changes;
                last = now;
            }
        }
    }
    last_poll_empty_ = false;
}

void web_backend::offer_link(int passes) const {
    if (passes < 0) return;
    const key_script keys = log_.keys();
    const int clock = log_.clock().value_or(-1);
    page_offer_link(clock, format_key_script(keys).c_str(), passes, encode_run(clock, passes, keys).c_str());
}

void web_backend::hold(display& d) {
    offer_link(waits_);
    page_set_state("held", std::to_string(waits_).c_str());
    // Nothing changes on the screen any more; keys typed now fill the buffer
    // that nothing reads.
    for (;;) {
        page_wait_for_input(-1);
        if (page_leaving_hold()) throw hold_left{};
        deliver_keys(d);
    }
}

void web_backend::begin_run(display& d) {
    for (const key_text& key : options_.keys.type_ahead)
        push_key(d, key);
    page_set_state("running", "");
}

void run_in_page(const page_parameters& parameters, const std::function<void(web_backend&)>& run) {
    if (run_in_progress) return;
    run_in_progress = true;
    struct run_ends {
        ~run_ends() { run_in_progress = false; }
    } ends;
    std::vector<std::string> problems;
    web_options options = read_page_parameters(parameters, problems);
    std::string lines;
    for (const std::string& line : problems)
        lines += line + '\n';
    page_say(lines.c_str());

    web_backend platform(std::move(options));
    try {
        run(platform);
        page_set_state("ended", "");
    } catch (const program_ended&) {
        // Escape is read in the pass after the one whose picture stood.
        platform.offer_link(platform.waits() - 1);
        page_set_state("ended", "");
    } catch (const hold_left&) {
        // The page starts the next run.
    } catch (const std::exception& e) {
        page_set_state("failed", e.what());
    }
}
