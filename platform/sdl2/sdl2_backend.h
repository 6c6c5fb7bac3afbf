// A window backend on SDL2: one resizable window showing the screen at 4:3,
// the keyboard, and the tick clock from the local wall clock.
#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "display/backend.h"
#include "display/display.h"
#include "platform/sdl2/backend_clock.h"
#include "platform/sdl2/key_map.h"
#include "platform/sdl2/sdl2_presenter.h"

class sdl2_backend : public backend {
  public:
    // The clocks are the machine's unless a test passes its own; they must
    // outlive the backend.
    explicit sdl2_backend(std::string title, backend_clock& clocks = machine_clock());
    ~sdl2_backend() override;
    sdl2_backend(const sdl2_backend&) = delete;
    sdl2_backend& operator=(const sdl2_backend&) = delete;

    // Opens the window. False, with a one-line reason, when no real display
    // can be had. From here until the backend goes, SIGHUP ends the program
    // as closing the window does (SDL turns SIGINT and SIGTERM into that).
    bool open(std::string& error);

    void present(const display& d) override;
    void poll_events(display& d) override;
    int tick_count() override;
    void wait_ticks(display& d, int n) override;

  private:
    // The tests look at what was shown last through it.
    friend struct sdl2_backend_probe;

    using clock = std::chrono::steady_clock;

    clock::time_point monotonic_now() const { return clocks_->monotonic_now(); }
    // A window larger than every display shows nothing more and costs
    // memory and time for each frame; it is brought back within them.
    void keep_within_displays();
    void draw(const display& d);
    // Where the picture is drawn: the window's own surface on a driver that
    // has one (X11), else a picture of the window's size in pixels that a
    // renderer shows 1:1 (Wayland). False, with the reason, when neither.
    bool open_canvas(std::string& error);
    SDL_Surface* canvas();
    void show_canvas(const SDL_Rect& changed);
    void handle_event(display& d, const SDL_Event& e);
    // Both return how many events they handled.
    int drain_events(display& d);
    // Sleeps until then, the next event or the cursor's next blink, whichever
    // comes first, and shows the screen if it changed.
    int sleep_until(display& d, clock::time_point until);
    // On X the waits sleep on the connection's socket itself, to the
    // nanosecond and with no pump of SDL's queue until something arrives;
    // elsewhere they go through SDL's event wait. True when something may
    // have arrived, false when the time ran out.
    void find_x_connection();
    bool sleep_on_x_connection(clock::time_point now, clock::time_point until);
    // Whether nothing waits on the X connection or in SDL's queue, without
    // pumping it.
    bool nothing_waiting_on_x();
    // On X, a broken connection comes back from Xlib as a note here
    // (watch_display) rather than ending the process; the backend's own
    // code then throws display_lost.
    void watch_display();
    void check_display();
    // Whether a quit event came from a Wayland compositor gone away.
    bool wayland_connection_broken();
    void toggle_fullscreen();
    void cover_display_without_window_manager(bool full);
    bool cursor_phase_on(clock::time_point t) const;
    bool picture_stale(const display& d, clock::time_point now) const;

    std::string title_;
    backend_clock* clocks_;
    bool sdl_started_ = false;
    bool hangup_handled_ = false;                                // SIGHUP's handler is ours
    bool interrupt_watched_ = false, terminate_watched_ = false; // SIGINT and SIGTERM pass ours first
    SDL_Window* window_ = nullptr;
    bool display_gone_ = false;
    bool x_watched_ = false; // the X connection's loss is noted (watch_display)
    std::string display_name_;
    void* x_display_ = nullptr; // the X connection the waits sleep on, if any
    std::unique_ptr<sdl2_presenter> presenter_;
    // Only where the window has no surface of its own.
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* picture_ = nullptr; // the texture's pixels, kept between frames
    sdl2_input input_;

    clock::time_point started_;
    std::uint64_t shown_version_ = 0;
    bool shown_cursor_on_ = false;
    bool shown_anything_ = false;
    bool redraw_ = false; // the window was exposed, resized or reset
    SDL_Rect windowed_{}; // the window's place and size before fullscreen

    // Empty polls in quick succession mean the program is waiting in a loop.
    bool last_poll_empty_ = false;
    clock::time_point last_poll_end_{};
    std::uint64_t last_poll_version_ = 0;
    bool core_presented_ = false;
    // The last tick wait pumped before it slept and then slept on the X
    // connection to its end with nothing arriving.
    bool quiet_wait_ = false;
};
