/*
 * Shows the core's screen in an SDL window and feeds the keys typed there back to the core. open
 * has to succeed first, since draw does nothing without a renderer and a screen texture. draw
 * turns the page into colours in that texture and scales it to the window, as a rule by way of a
 * second texture. poll_events and wait_ticks both take in SDL's queue and then redraw if
 * picture_stale finds that the version, the cursor phase or the window has moved on since the
 * state draw last recorded. Their pauses share sleep_until, which wakes for input and for the
 * cursor's blink.
 */
#include "sdl2_backend.h"

#include <SDL_opengl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "backend_math.h"
#include "key_map.h"

namespace {

using namespace std::chrono_literals;
using sdl2_math::area;
using sdl2_math::extent;

// The PC's text cursor: on for about 0.27 s, then off as long.
constexpr auto cursor_half_period = 270ms;

// Polls closer together than this, finding nothing, are a program waiting
// for a key in a loop; the next such poll sleeps up to idle_wait.
constexpr auto quick_succession = 5ms;
// An event ends this sleep early, so a typed key is not held up; the limit bounds the delay for a
// program that does other work between its polls.
constexpr auto idle_wait = 250ms;

// Flooring first keeps the fraction from 0 to just under 1 and adds it to the very second
// localtime_r converts: 01:02:03.5 gives 3723.5. This is what the wall clock reads, not the time
// elapsed since midnight, and the two differ on a day when the clocks change.
double seconds_since_local_midnight() {
    const auto now = std::chrono::system_clock::now();
    const auto second = std::chrono::floor<std::chrono::seconds>(now);
    const std::time_t whole = std::chrono::system_clock::to_time_t(second);
    const double fraction = std::chrono::duration<double>(now - second).count();
    std::tm local{};
    localtime_r(&whole, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

// driver must not be null; open tests for that before it calls this.
bool is_fallback_driver(const char* driver) {
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

std::string sdl_error() { return SDL_GetError(); }

// An OpenGL driver that rasterises on the processor (a virtual machine, a
// remote session, Xvfb) costs several times what SDL's own software renderer
// does for this picture.
bool is_processor_opengl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // Comparing six characters takes in the OpenGL ES drivers as well, whose names begin the same
    // way.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    // glGetString answers only while a context is current. Without one, or without the function or
    // a name, the renderer is kept as it is.
    if (SDL_GL_GetCurrentContext() == nullptr) return false;
    using get_string_function = const GLubyte*(APIENTRY*)(GLenum);
    const auto get_string = reinterpret_cast<get_string_function>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr) return false;
    const auto* name = reinterpret_cast<const char*>(get_string(GL_RENDERER));
    if (name == nullptr) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (std::strstr(name, soft) != nullptr) return true;
    return false;
}

} // namespace

sdl2_backend::sdl2_backend(std::string title) : title_(std::move(title)) {
    // Sets the alpha byte to opaque for the ARGB8888 texture: 0x00AA00 becomes 0xFF00AA00.
    for (std::size_t i = 0; i < palette_.size(); ++i) palette_[i] = 0xFF000000u | standard_palette[i];
}

sdl2_backend::~sdl2_backend() {
    // Textures go before the renderer that made them, the renderer before its window, and SDL
    // itself last. The null tests let this clean up after an open that stopped halfway.
    if (prescaled_) SDL_DestroyTexture(prescaled_);
    if (screen_) SDL_DestroyTexture(screen_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_started_) SDL_Quit();
}

bool sdl2_backend::open(std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = "cannot start SDL video: " + sdl_error();
        return false;
    }
    sdl_started_ = true;

    // Without a display SDL quietly picks a driver that shows nothing; that
    // is only wanted when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    // A variable that is set but empty counts as no request.
    const bool asked_for = requested != nullptr && *requested != '\0';
    if (driver == nullptr || (is_fallback_driver(driver) && !asked_for)) {
        error = "no display to open a window on (DISPLAY or WAYLAND_DISPLAY unset?)";
        return false;
    }

    SDL_Rect usable{};
    // A usable area of 1920 x 1050 gives a window of 1280 x 960, because 1600 x 1200 is too tall
    // for it.
    const extent size = SDL_GetDisplayUsableBounds(0, &usable) == 0
                            ? sdl2_math::default_window_size({usable.w, usable.h})
                            : sdl2_math::fallback_window_size;
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                               size.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        error = "cannot open a window: " + sdl_error();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 160, 120);

    // Its kind can be told only once the renderer exists, so the default one is made first and
    // replaced if it turns out to draw on the processor. A driver named in the hint is left alone.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
    const char* chosen_renderer = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (renderer_ != nullptr && (chosen_renderer == nullptr || *chosen_renderer == '\0') &&
        is_processor_opengl(renderer_)) {
        // A window holds one renderer at a time, so the old one must go before the next is made.
        // That is why a failed software renderer is followed by another try at the default.
        SDL_DestroyRenderer(renderer_);
        // Straight to the window's own framebuffer, not through OpenGL again.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
    }
    if (renderer_ == nullptr) {
        error = "cannot draw in the window: " + sdl_error();
        return false;
    }
    if (!create_textures(error)) return false;

    SDL_StartTextInput();
    SDL_RaiseWindow(window_);
    return true;
}

// Serves both open and a device reset. On failure screen_ is left null, which makes draw return
// early; the zeroed sizes and null prescaled_ make the next draw build that texture afresh.
bool sdl2_backend::create_textures(std::string& error) {
    if (prescaled_) SDL_DestroyTexture(prescaled_);
    if (screen_) SDL_DestroyTexture(screen_);
    prescaled_ = nullptr;
    prescaled_w_ = prescaled_h_ = 0;
    screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                page_width, page_height);
    if (screen_ == nullptr) {
        error = "cannot make the screen texture: " + sdl_error();
        return false;
    }
    SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(screen_, SDL_BLENDMODE_NONE);
    return true;
}

// Whole half periods since started_ are counted, and even ones are on: at 300 ms the count is 1
// and the cursor is off, at 600 ms it is 2 and the cursor is on again.
bool sdl2_backend::cursor_phase_on(clock::time_point t) const {
    return ((t - started_) / cursor_half_period) % 2 == 0;
}

// The cursor phase matters in text mode alone; in graphics mode no cursor is drawn, so a blink
// there costs no redraw.
bool sdl2_backend::picture_stale(const display& d, clock::time_point now) const {
    return !shown_anything_ || redraw_ || d.version != shown_version_ ||
           (d.mode == screen_mode::text && cursor_phase_on(now) != shown_cursor_on_);
}

void sdl2_backend::present(const display& d) {
    // Tells the next poll that the program is busy drawing, so it will not sleep. Redraws made by
    // this class call draw directly and leave the flag alone.
    core_presented_ = true;
    draw(d);
}

void sdl2_backend::draw(const display& d) {
    if (renderer_ == nullptr || screen_ == nullptr) return;
    // Read once and recorded at the end, so shown_cursor_on_ is the phase really drawn even if the
    // cursor turns over meanwhile.
    const bool cursor_on = cursor_phase_on(clock::now());
    render_screen(d, *picture_, d.mode == screen_mode::text && cursor_on);

    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(screen_, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < page_height; ++y) {
            // SDL may pad the rows of a locked texture, so they are stepped by pitch in bytes and
            // not by page_width.
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
            const std::uint8_t* source = picture_->data() + y * page_width;
            for (int x = 0; x < page_width; ++x) row[x] = palette_[source[x] & 15];
        }
        SDL_UnlockTexture(screen_);
    }

    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Clears the whole output, bars included, on each draw, since SDL does not promise that the
    // last frame survives a present.
    SDL_RenderClear(renderer_);
    if (out_w > 0 && out_h > 0) {
        const area box = sdl2_math::letterbox({out_w, out_h});
        const extent pre = sdl2_math::prescaled_size({box.w, box.h});
        if (prescaled_ == nullptr || pre.w != prescaled_w_ || pre.h != prescaled_h_) {
            if (prescaled_) SDL_DestroyTexture(prescaled_);
            prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                           pre.w, pre.h);
            // The size is recorded even when creation fails; the null pointer is what makes the
            // next draw try again.
            prescaled_w_ = pre.w;
            prescaled_h_ = pre.h;
            if (prescaled_) {
                SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
                SDL_SetTextureBlendMode(prescaled_, SDL_BLENDMODE_NONE);
            }
        }
        const SDL_Rect dest{box.x, box.y, box.w, box.h};
        // Two steps: the first enlarges with hard pixel edges (nearest), the second fits the
        // result to the box with smoothing (linear), which evens out pixel widths that do not
        // divide exactly.
        if (prescaled_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
            SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, prescaled_, nullptr, &dest);
        } else {
            // Too large a texture for this renderer: uneven rows beat none.
            SDL_RenderCopy(renderer_, screen_, nullptr, &dest);
        }
    }
    SDL_RenderPresent(renderer_);

    shown_anything_ = true;
    redraw_ = false;
    shown_version_ = d.version;
    shown_cursor_on_ = cursor_on;
}

void sdl2_backend::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw_ = true;
}

void sdl2_backend::handle_event(display& d, const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        end_program(d);
    case SDL_KEYDOWN:
        if (is_fullscreen_toggle(e.key.keysym)) {
            // A held key repeats; acting on the repeats would flip the window back and forth.
            if (e.key.repeat == 0) toggle_fullscreen();
        } else if (const auto key = key_text_for_keydown(e.key.keysym)) {
            push_key(d, *key);
        }
        break;
    case SDL_TEXTINPUT:
        for (const std::string& key : key_texts_for_text_input(e.text.text)) push_key(d, key);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        // These just set the flag, so a burst of resize events taken in one drain costs a single
        // redraw.
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED: redraw_ = true; break;
        default: break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET: redraw_ = true; break;
    case SDL_RENDER_DEVICE_RESET: {
        // The textures are gone with the device; the next draw remakes the
        // prescaled one.
        std::string ignored;
        create_textures(ignored);
        redraw_ = true;
        break;
    }
    default: break;
    }
}

// Counts events of whatever kind, not keys: a mouse movement also makes a poll count as not empty.
int sdl2_backend::drain_events(display& d) {
    int count = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        ++count;
        handle_event(d, e);
    }
    return count;
}

// May return well before until, on an event or a blink, so a caller that needs the full time has
// to loop as wait_ticks does.
int sdl2_backend::sleep_until(display& d, clock::time_point until) {
    const clock::time_point now = clock::now();
    if (d.mode == screen_mode::text) {
        // Wake for the cursor's next blink too.
        const auto phase = (now - started_) / cursor_half_period;
        // At 600 ms after started_ the phase is 2, so the sleep ends by 810 ms, when the cursor
        // goes off.
        until = std::min(until, started_ + (phase + 1) * cursor_half_period);
    }
    int count = 0;
    if (until > now) {
        // SDL pumps before it sleeps and returns at once if anything is
        // queued; when it times out the queue is empty.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(ms)) != 0) {
            handle_event(d, e);
            // The wait has already taken one event off the queue, hence the 1.
            count = 1 + drain_events(d);
        }
    } else {
        count = drain_events(d);
    }
    if (picture_stale(d, clock::now())) draw(d);
    return count;
}

void sdl2_backend::poll_events(display& d) {
    const clock::time_point start = clock::now();
    // All four signs are needed: a program that got input, presented, changed the screen or spent
    // 5 ms or more between polls is doing work and is not slowed.
    const bool waiting_loop = last_poll_empty_ && !core_presented_ && d.version == last_poll_version_ &&
                              start - last_poll_end_ < quick_succession;
    core_presented_ = false;

    int count = 0;
    if (waiting_loop) {
        count = sleep_until(d, start + idle_wait);
    } else {
        count = drain_events(d);
        if (picture_stale(d, clock::now())) draw(d);
    }

    last_poll_empty_ = count == 0;
    last_poll_version_ = d.version;
    // Taken at the end, so that a sleep inside this poll is not mistaken for time the program
    // spent between polls.
    last_poll_end_ = clock::now();
}

int sdl2_backend::tick_count() { return sdl2_math::tick_at(seconds_since_local_midnight()); }

void sdl2_backend::wait_ticks(display& d, int n) {
    // seconds_until_ticks needs n of at least 1.
    if (n <= 0) return;
    // The wall clock places the tick boundaries; the monotonic clock
    // measures the wait, so a clock set back or midnight cannot stretch it.
    const double wait = sdl2_math::seconds_until_ticks(seconds_since_local_midnight(), n);
    // For n = 3 this is the time left in the current tick plus two whole ticks.
    const clock::time_point deadline =
        clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(wait));

    // Done before the loop, so input is delivered and the picture brought up to date even if the
    // deadline has already passed.
    drain_events(d);
    if (picture_stale(d, clock::now())) draw(d);
    while (clock::now() < deadline) sleep_until(d, deadline);
    // Keeps the first poll after a wait from being taken for part of an idle loop.
    last_poll_empty_ = false;
}
