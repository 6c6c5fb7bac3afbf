#include "platform/sdl2/sdl2_backend.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include <SDL_syswm.h>
#include <poll.h>
#ifdef WITH_WAYLAND_CLIENT
#include <wayland-client-core.h>
#endif

#include "display/printable.h"
#include "platform/sdl2/backend_math.h"
#include "platform/sdl2/key_map.h"

namespace {

using namespace std::chrono_literals;
using sdl2_math::extent;

constexpr std::chrono::milliseconds cursor_half_period{cursor_blink_ms};

// Polls closer together than this, finding nothing, are a program waiting
// for a key in a loop; the next such poll sleeps up to idle_wait.
constexpr auto quick_succession = 5ms;
constexpr auto idle_wait = 250ms;

// SDL's event wait counts whole milliseconds and may wake a millisecond or
// more late; this close to a tick boundary the wait sleeps on the system's
// own clock instead, to the boundary itself.
constexpr auto final_stretch = 2ms;

// Sleeps for the duration, to an absolute time on the monotonic clock so a
// late start does not add to it. A signal ends it early.
void sleep_exactly(std::chrono::nanoseconds duration) {
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    const long long ns = static_cast<long long>(at.tv_nsec) + duration.count();
    at.tv_sec += static_cast<time_t>(ns / 1000000000);
    at.tv_nsec = static_cast<long>(ns % 1000000000);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
}

class system_clocks : public backend_clock {
  public:
    double seconds_since_local_midnight() override {
        const auto now = std::chrono::system_clock::now();
        const auto second = std::chrono::floor<std::chrono::seconds>(now);
        const std::time_t whole = std::chrono::system_clock::to_time_t(second);
        const double fraction = std::chrono::duration<double>(now - second).count();
        std::tm local{};
        localtime_r(&whole, &local);
        return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
    }
    std::chrono::steady_clock::time_point monotonic_now() override { return std::chrono::steady_clock::now(); }
};

// Drivers that open nothing anyone can see.
bool is_fallback_driver(const char* driver) {
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

// Names the displays the environment gave, and why SDL could not use them
// when it tried: "no display to open a window on: DISPLAY=:7 (SDL: ...)".
std::string no_display(const std::string& sdl_reason) {
    std::string tried;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        tried += tried.empty() ? "" : ", ";
        tried += std::string(name) + "=";
        append_printable(tried, value);
    }
    std::string message = "no display to open a window on: ";
    message += tried.empty() ? "DISPLAY and WAYLAND_DISPLAY are unset" : tried;
    if (!sdl_reason.empty()) {
        message += " (SDL: ";
        append_printable(message, sdl_reason);
        message += ")";
    }
    return message;
}

// Without a runtime folder the Wayland library cannot find a compositor and
// says so on standard error itself; an absolute WAYLAND_DISPLAY needs none.
bool wayland_reachable() {
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return (socket != nullptr && socket[0] == '/') || (runtime != nullptr && *runtime != '\0');
}

// The drivers SDL may try, in its own order, when none is asked for: not
// the fallbacks, and not Wayland when it cannot connect.
std::string drivers_to_try() {
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (name == nullptr || is_fallback_driver(name)) continue;
        if (std::strcmp(name, "wayland") == 0 && !wayland_reachable()) continue;
        if (!list.empty()) list += ',';
        list += name;
    }
    return list;
}

// The bounding box of all displays, or 0 x 0 when SDL cannot tell.
extent desktop_extent() {
    int left = 0, top = 0, right = 0, bottom = 0;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayBounds(i, &r) != 0) return {0, 0};
        if (i == 0 || r.x < left) left = r.x;
        if (i == 0 || r.y < top) top = r.y;
        if (i == 0 || r.x + r.w > right) right = r.x + r.w;
        if (i == 0 || r.y + r.h > bottom) bottom = r.y + r.h;
    }
    return {right - left, bottom - top};
}

// SDL makes SIGINT and SIGTERM a quit event but leaves SIGHUP, which a closed
// terminal or session sends, to end the process on the spot. A handler may
// only set a flag, so the flag is the process's, not a backend's.
volatile std::sig_atomic_t hangup_received = 0;
extern "C" void note_hangup(int) {
    hangup_received = 1;
}

// SDL's own handlers for SIGINT and SIGTERM only mark a quit for its next
// pump. One that lands outside the X wait's ppoll (which it would cut short)
// waits for a pump that a quiet connection never brings, so ours notes it as
// well and calls SDL's, and the waits pump once it is noted.
volatile std::sig_atomic_t ending_received = 0;
struct sigaction sdl_on_interrupt {
}, sdl_on_terminate{};
// Set only over a plain handler of SDL's (watch_ending).
extern "C" void note_ending(int signal) {
    ending_received = 1;
    (signal == SIGINT ? sdl_on_interrupt : sdl_on_terminate).sa_handler(signal);
}
// Puts note_ending before a handler SDL set for signal; false where SDL set
// none (its hint against them, or the signal ignored).
bool watch_ending(int signal, struct sigaction& sdl) {
    if (sigaction(signal, nullptr, &sdl) != 0 || (sdl.sa_flags & SA_SIGINFO) != 0 || sdl.sa_handler == SIG_DFL ||
        sdl.sa_handler == SIG_IGN)
        return false;
    struct sigaction ours {};
    ours.sa_handler = note_ending;
    sigemptyset(&ours.sa_mask);
    return sigaction(signal, &ours, nullptr) == 0;
}

#if defined(SDL_VIDEO_DRIVER_X11) && defined(WITH_XLIB_EXIT_HANDLER)
// Called by Xlib once its connection has broken, in place of exit(). It only
// notes the loss and returns: Xlib then fails every later call on the
// display at once, and nothing is thrown or jumped through Xlib's or SDL's
// frames, which hold Xlib's lock and were not built for unwinding.
// The flag is the process's, not a backend's: Xlib keeps the handler for as
// long as the display is open, and a lost display is never closed.
bool x_connection_lost = false;
extern "C" void note_display_lost(Display*, void*) {
    x_connection_lost = true;
}
// Xlib's own handler, called before the exit handler, prints its message and
// exits itself; this one leaves the saying to the program.
extern "C" int quiet_io_error(Display*) {
    return 0;
}
#endif

std::string sdl_error() {
    return SDL_GetError();
}

} // namespace

backend_clock& machine_clock() {
    static system_clocks clocks;
    return clocks;
}

sdl2_backend::sdl2_backend(std::string title, backend_clock& clocks)
    : title_(std::move(title)), clocks_(&clocks), started_(clocks.monotonic_now()) {}

sdl2_backend::~sdl2_backend() {
    if (hangup_handled_) std::signal(SIGHUP, SIG_DFL);
    if (interrupt_watched_) sigaction(SIGINT, &sdl_on_interrupt, nullptr);
    if (terminate_watched_) sigaction(SIGTERM, &sdl_on_terminate, nullptr);
    input_.close_controllers();
    presenter_.reset();
    if (picture_) SDL_FreeSurface(picture_);
    // With the connection gone SDL's X11 teardown waits for replies that
    // never come; what it would free goes with the process.
    if (display_gone_) return;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_started_) SDL_Quit();
}

bool sdl2_backend::open(std::string& error) {
    // Without a display SDL quietly picks a driver that shows nothing; that
    // is only wanted when asked for by name.
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    const bool asked_for = requested != nullptr && *requested != '\0';
    if (!asked_for) {
        const std::string drivers = drivers_to_try();
        if (drivers.empty()) {
            error = no_display("");
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    // The window's surface goes straight to the window system: through
    // OpenGL it costs many times more, and on a processor-rasterised driver
    // making the context alone takes longer than the rest of the start. A
    // driver without one (Wayland) gets a renderer of its own (open_canvas)
    // rather than SDL's stand-in, which is sized in points, not pixels.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = asked_for ? "cannot start SDL video: " + sdl_error() : no_display(sdl_error());
        return false;
    }
    sdl_started_ = true;
    // Without controllers, or without the subsystem, the keyboard still works.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || (is_fallback_driver(driver) && !asked_for)) {
        error = no_display(driver ? std::string("only the ") + driver + " driver, which shows nothing, started"
                                  : sdl_error());
        return false;
    }

    // A program started with SIGHUP ignored (nohup) keeps it ignored.
    struct sigaction hangup {};
    if (sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler == SIG_DFL) {
        hangup_received = 0;
        hangup.sa_handler = note_hangup;
        sigemptyset(&hangup.sa_mask);
        hangup.sa_flags = 0;
        hangup_handled_ = sigaction(SIGHUP, &hangup, nullptr) == 0;
    }
    ending_received = 0;
    interrupt_watched_ = watch_ending(SIGINT, sdl_on_interrupt);
    terminate_watched_ = watch_ending(SIGTERM, sdl_on_terminate);

    SDL_Rect usable{};
    const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    const extent size = known ? sdl2_math::default_window_size({usable.w, usable.h}) : sdl2_math::fallback_window_size;
    // Centred where it fits; a window as large as the desktop, or larger,
    // starts at its corner rather than off the screen.
    const bool fits = known && size.w < usable.w && size.h < usable.h;
    const int x = fits || !known ? SDL_WINDOWPOS_CENTERED : usable.x;
    const int y = fits || !known ? SDL_WINDOWPOS_CENTERED : usable.y;
    window_ = SDL_CreateWindow(title_.c_str(), x, y, size.w, size.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        error = "cannot open a window: " + sdl_error();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, sdl2_math::smallest_window.w, sdl2_math::smallest_window.h);
    if (const extent desktop = desktop_extent(); desktop.w > 0 && desktop.h > 0)
        SDL_SetWindowMaximumSize(window_, desktop.w, desktop.h);

    watch_display();
    find_x_connection();
    presenter_ = std::make_unique<sdl2_presenter>();
    if (!open_canvas(error)) return false;

    SDL_StartTextInput();
    SDL_RaiseWindow(window_);
    return true;
}

bool sdl2_backend::cursor_phase_on(clock::time_point t) const {
    return ((t - started_) / cursor_half_period) % 2 == 0;
}

bool sdl2_backend::picture_stale(const display& d, clock::time_point now) const {
    return !shown_anything_ || redraw_ || d.version != shown_version_ ||
           (d.mode == screen_mode::text && cursor_phase_on(now) != shown_cursor_on_);
}

void sdl2_backend::present(const display& d) {
    core_presented_ = true;
    draw(d);
}

void sdl2_backend::draw(const display& d) {
    if (presenter_ == nullptr) return;
    const bool cursor_on = cursor_phase_on(monotonic_now());
    const SDL_Rect changed = presenter_->draw(d, cursor_on, redraw_, canvas());
    if (changed.w > 0) show_canvas(changed);
    check_display();

    shown_anything_ = true;
    redraw_ = false;
    shown_version_ = d.version;
    shown_cursor_on_ = cursor_on;
}

bool sdl2_backend::open_canvas(std::string& error) {
    if (SDL_GetWindowSurface(window_) != nullptr) {
        SDL_LogDebug(SDL_LOG_CATEGORY_VIDEO, "window: drawn in the window's surface (%s)", SDL_GetCurrentVideoDriver());
        return true;
    }
    // No vertical sync: the tick clock paces the frames, and a present must
    // not wait for the screen.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        const std::string reason = sdl_error();
        error = "cannot draw in the window: " +
                (reason.empty() ? std::string("the video driver has neither a window surface nor a renderer") : reason);
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    SDL_LogDebug(SDL_LOG_CATEGORY_VIDEO,
                 "window: drawn in a texture of its size in pixels, shown by the %s renderer (%s)", info.name,
                 SDL_GetCurrentVideoDriver());
    if (canvas() == nullptr) {
        error = "cannot draw in the window: " + sdl_error();
        return false;
    }
    return true;
}

// The surface is made again after a size change; SDL_GetWindowSurface does
// that, and the renderer's picture follows the window's size in pixels here.
SDL_Surface* sdl2_backend::canvas() {
    if (renderer_ == nullptr) return SDL_GetWindowSurface(window_);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
    if (picture_ != nullptr && picture_->w == w && picture_->h == h) return picture_;
    if (texture_) SDL_DestroyTexture(texture_);
    if (picture_) SDL_FreeSurface(picture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    // A new picture is drawn whole: the presenter sees a new target.
    picture_ = texture_ ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888) : nullptr;
    return picture_;
}

void sdl2_backend::show_canvas(const SDL_Rect& changed) {
    if (renderer_ == nullptr) {
        SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
        return;
    }
    // Only the rows that changed are uploaded; the whole texture is shown,
    // as a renderer's back buffer keeps nothing from the frame before.
    const auto* from = static_cast<const Uint8*>(picture_->pixels) + changed.y * picture_->pitch + changed.x * 4;
    SDL_UpdateTexture(texture_, &changed, from, picture_->pitch);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void sdl2_backend::watch_display() {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(WITH_XLIB_EXIT_HANDLER)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    display_name_.clear();
    append_printable(display_name_, DisplayString(info.info.x11.display));
    x_connection_lost = false;
    x_watched_ = true;
    XSetIOErrorHandler(quiet_io_error);
    XSetIOErrorExitHandler(info.info.x11.display, note_display_lost, nullptr);
#endif
}

void sdl2_backend::find_x_connection() {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(WITH_XLIB)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        x_display_ = info.info.x11.display;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11) && defined(WITH_XLIB)
namespace {
// Events can wait where the socket does not show them: in SDL's queue, and
// in Xlib's, which a present's round trip fills with the events that came
// ahead of its reply.
bool events_queued(Display* x) {
    return SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 0 ||
           XEventsQueued(x, QueuedAlready) > 0;
}
} // namespace
#endif

bool sdl2_backend::sleep_on_x_connection(clock::time_point now, clock::time_point until) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(WITH_XLIB)
    check_display();
    auto* x = static_cast<Display*>(x_display_);
    if (events_queued(x)) return true;
    XFlush(x);
    pollfd connection{ConnectionNumber(x), POLLIN, 0};
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now).count();
    const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    // A signal (SDL's for SIGINT and SIGTERM, ours for SIGHUP) ends it as input does.
    return ppoll(&connection, 1, &timeout, nullptr) != 0;
#else
    (void)now;
    (void)until;
    return true;
#endif
}

bool sdl2_backend::nothing_waiting_on_x() {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(WITH_XLIB)
    check_display();
    auto* x = static_cast<Display*>(x_display_);
    if (ending_received != 0 || events_queued(x)) return false;
    pollfd connection{ConnectionNumber(x), POLLIN, 0};
    return poll(&connection, 1, 0) == 0;
#else
    return false;
#endif
}

bool sdl2_backend::wayland_connection_broken() {
#if defined(SDL_VIDEO_DRIVER_WAYLAND) && defined(WITH_WAYLAND_CLIENT)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) return false;
    if (wl_display_get_error(info.info.wl.display) == 0) return false;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    display_name_.clear();
    append_printable(display_name_, name != nullptr && *name != '\0' ? name : "wayland-0");
    display_gone_ = true;
    return true;
#else
    return false;
#endif
}

void sdl2_backend::check_display() {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(WITH_XLIB_EXIT_HANDLER)
    if (x_watched_ && x_connection_lost) display_gone_ = true;
#endif
    if (display_gone_) throw display_lost("lost the connection to the display " + display_name_);
}

void sdl2_backend::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!full) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    }
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    cover_display_without_window_manager(!full);
    redraw_ = true;
}

// On an X server with no window manager nobody acts on SDL's fullscreen
// request: the window keeps its size while SDL sizes its surface for the
// display, and only the surface's top-left part would show. There the window
// is moved and sized to what SDL takes it to be.
void sdl2_backend::cover_display_without_window_manager(bool full) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(WITH_XLIB)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    Display* x = info.info.x11.display;
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, AnyPropertyType, &type,
                                              &format, &items, &after, &data);
        if (data != nullptr) XFree(data);
        if (status == Success && items > 0) return; // a window manager does it
    }
    SDL_Rect to = windowed_;
    if (full) {
        SDL_GetWindowSize(window_, &to.w, &to.h);
        SDL_Rect bounds{};
        to.x = to.y = 0;
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) == 0) {
            to.x = bounds.x;
            to.y = bounds.y;
        }
    } else {
        // Back to the size and place it had, which SDL's surface follows.
        SDL_SetWindowSize(window_, to.w, to.h);
    }
    if (to.w <= 0 || to.h <= 0) return;
    XMoveResizeWindow(x, info.info.x11.window, to.x, to.y, static_cast<unsigned>(to.w), static_cast<unsigned>(to.h));
    XSync(x, False);
#else
    (void)full;
#endif
}

void sdl2_backend::handle_event(display& d, const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        if (wayland_connection_broken()) check_display();
        end_program(d);
    case SDL_KEYDOWN:
        if (is_fullscreen_toggle(e.key.keysym)) {
            if (e.key.repeat == 0) toggle_fullscreen();
        } else {
            input_.handle(d, e);
        }
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            keep_within_displays();
            redraw_ = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            redraw_ = true;
            break;
        default:
            break;
        }
        break;
    default:
        input_.handle(d, e);
        break;
    }
}

void sdl2_backend::keep_within_displays() {
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) return;
    const extent most = desktop_extent();
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (most.w > 0 && most.h > 0 && (w > most.w || h > most.h))
        SDL_SetWindowSize(window_, std::min(w, most.w), std::min(h, most.h));
}

int sdl2_backend::drain_events(display& d) {
    if (hangup_received != 0) end_program(d);
    int count = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        ++count;
        handle_event(d, e);
    }
    check_display();
    input_.deliver_repeats(d);
    return count;
}

int sdl2_backend::sleep_until(display& d, clock::time_point until) {
    const clock::time_point now = monotonic_now();
    if (d.mode == screen_mode::text) {
        // Wake for the cursor's next blink too.
        const auto phase = (now - started_) / cursor_half_period;
        until = std::min(until, started_ + (phase + 1) * cursor_half_period);
    }
    // And for a held key's next repeat.
    if (const auto repeat_ms = input_.ms_to_next_repeat())
        until = std::min(until, now + std::chrono::milliseconds(*repeat_ms));
    int count = 0;
    if (until > now && x_display_ != nullptr) {
        if (sleep_on_x_connection(now, until) || ending_received != 0) {
            count = drain_events(d);
        } else {
            check_display();
            input_.deliver_repeats(d);
        }
    } else if (until > now) {
        // SDL pumps before it sleeps and returns at once if anything is
        // queued; when it times out the queue is empty.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(ms)) != 0) {
            check_display();
            handle_event(d, e);
            count = 1 + drain_events(d);
        } else {
            check_display();
            input_.deliver_repeats(d);
        }
    } else {
        count = drain_events(d);
    }
    if (hangup_received != 0) end_program(d);
    if (picture_stale(d, monotonic_now())) draw(d);
    return count;
}

void sdl2_backend::poll_events(display& d) {
    const clock::time_point start = monotonic_now();
    // Keys already in the buffer are read at once, not after a sleep.
    const bool waiting_loop = last_poll_empty_ && d.key_count == 0 && !core_presented_ &&
                              d.version == last_poll_version_ && start - last_poll_end_ < quick_succession;
    core_presented_ = false;

    // Right after a quiet wait on X, SDL's queue was pumped before the
    // sleep and nothing has come on the connection since, so the key poll
    // that follows the tick looks without pumping, and the present that
    // follows it comes sooner. A controller's events come through its own
    // device, which only a pump reads: with one open, every poll pumps.
    const bool after_quiet_wait = quiet_wait_ && !input_.has_controllers();
    quiet_wait_ = false;

    int count = 0;
    if (waiting_loop) {
        count = sleep_until(d, start + idle_wait);
    } else if (after_quiet_wait && nothing_waiting_on_x()) {
        if (hangup_received != 0) end_program(d);
        input_.deliver_repeats(d);
        if (picture_stale(d, monotonic_now())) draw(d);
    } else {
        count = drain_events(d);
        if (picture_stale(d, monotonic_now())) draw(d);
    }

    last_poll_empty_ = count == 0;
    last_poll_version_ = d.version;
    last_poll_end_ = monotonic_now();
}

int sdl2_backend::tick_count() {
    return read_tick_clock(clocks_->seconds_since_local_midnight()).ticks;
}

void sdl2_backend::wait_ticks(display& d, int n) {
    if (n <= 0) return;
    // The wall clock places the tick boundaries; the monotonic clock
    // measures the wait, so a clock set back or midnight cannot stretch it.
    const double wait = sdl2_math::seconds_until_ticks(clocks_->seconds_since_local_midnight(), n);
    const clock::time_point deadline =
        monotonic_now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(wait));

    // The X wait sleeps to the deadline itself; SDL's wait may wake a
    // millisecond late, so the last stretch is slept apart.
    const bool on_x = x_display_ != nullptr;
    quiet_wait_ = false;
    drain_events(d);
    if (picture_stale(d, monotonic_now())) draw(d);
    bool quiet = on_x;
    for (clock::time_point now = monotonic_now(); now < deadline; now = monotonic_now()) {
        if (on_x)
            quiet = sleep_until(d, deadline) == 0 && quiet;
        else if (deadline - now > final_stretch)
            sleep_until(d, deadline - final_stretch);
        else
            sleep_exactly(deadline - now);
    }
    if (hangup_received != 0) end_program(d);
    last_poll_empty_ = false;
    quiet_wait_ = quiet;
}
