// A backend for a web page, built with Emscripten: the page's canvas shows
// the screen, its key presses and releases are the keyboard and the browser's local
// time is the tick clock. Waits sleep through Asyncify, so the page stays
// live while the program waits or polls. The page side is web/demo_page.js.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "backend.h"
#include "display.h"
#include "keyboard.h"

struct web_options {
    // The tick count at start. With it, time passes only inside waits, as on
    // the headless backend, so a run can be compared with a recording.
    std::optional<int> start_ticks;
    // Holds the program in this wait (0-based) for good and tells the page:
    // in the demos wait N belongs to pass N, so the picture pass N - 1 drew
    // stays on the screen.
    std::optional<int> hold_at_wait;
};

class web_backend : public backend {
public:
    explicit web_backend(web_options options);

    void present(const display& d) override;
    void poll_events(display& d) override;
    int tick_count() override;
    void wait_ticks(display& d, int n) override;

private:
    // Both return how many keys arrived.
    int deliver_keys(display& d);
    // Gives the browser the processor for ms milliseconds, then delivers the
    // keys typed meanwhile and shows the screen if it changed.
    int sleep_ms(display& d, int ms);
    [[noreturn]] void hold(display& d);
    void draw(const display& d);
    bool cursor_phase_on(double now_ms) const;
    bool picture_stale(const display& d, double now_ms) const;

    web_options options_;
    int virtual_ticks_ = 0;
    int waits_ = 0;
    keyboard_state keyboard_;

    std::unique_ptr<page> picture_ = std::make_unique<page>();
    std::vector<std::uint32_t> rgba_ = std::vector<std::uint32_t>(page_width * page_height);
    std::array<std::uint32_t, 16> palette_{};

    double started_ms_;
    std::uint64_t shown_version_ = 0;
    bool shown_cursor_on_ = false;
    bool shown_anything_ = false;

    // Empty polls in quick succession mean the program is waiting in a loop.
    bool last_poll_empty_ = false;
    double last_poll_end_ms_ = 0;
    std::uint64_t last_poll_version_ = 0;
    bool core_presented_ = false;
    double last_yield_ms_;
};

// Runs a program on a fresh display over a web_backend until it ends, and
// tells the page how it ended: "ended" after end_program, "failed" with the
// reason after any other exception.
void run_in_page(const web_options& options, const std::function<void(display&)>& program);
