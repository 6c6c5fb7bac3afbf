// A backend for a web page, built with Emscripten: the page's canvas shows
// the screen, its key presses and releases are the keyboard and the
// browser's local time is the tick clock. Waits sleep through Asyncify, so
// the page stays live while the program waits or polls. The page side is
// web/demo_page.js and its parts in web/page/.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "display/backend.h"
#include "display/display.h"
#include "display/font/font.h"
#include "platform/keyboard/keyboard.h"
#include "platform/spread/page_spreader.h"
#include "platform/web/web_run.h"

class web_backend : public backend {
  public:
    explicit web_backend(web_options options);
    ~web_backend() override;
    web_backend(const web_backend&) = delete;
    web_backend& operator=(const web_backend&) = delete;

    void present(const display& d) override;
    void poll_events(display& d) override;
    int tick_count() override;
    void wait_ticks(display& d, int n) override;

    // Types the address's keys ahead and tells the page the program runs.
    void begin_run(display& d);
    // Offers the page the link that replays the run so far, with the passes
    // whose pictures it showed.
    void offer_link(int passes) const;
    int waits() const { return waits_; }
    // Draws what was last shown again, at the canvas's size now.
    void redraw();
    // What was last shown, 640 x 350 RGBA pixels.
    const std::uint32_t* picture_rgba();

  private:
    // Hands the page's key records and the repeats now due to the keyboard;
    // returns how many records and repeats there were.
    int deliver_keys(display& d);
    // Pushes a scripted key; 1 if the buffer took it.
    int take(display& d, const std::string& key);
    // Logs the keys the buffer took since it held `before`.
    void log_taken(const display& d, int before);
    // Gives the browser the processor for ms milliseconds, then delivers the
    // keys typed meanwhile and shows the screen if it changed.
    int sleep_ms(display& d, int ms);
    // Sleeps until the page has input or the shown picture would change.
    int sleep_until_input(display& d);
    [[noreturn]] void hold(display& d);
    void draw(const display& d);
    // Sizes the spread and its band to the canvas; true when they changed.
    bool fit_screen();
    // Spreads the picture's changed rows (or all) and puts them on the canvas.
    void show(const page& picture, bool everything);
    void show_cursor_cell(const display& d);
    bool picture_stale(const display& d) const;
    int real_ticks() const;

    web_options options_;
    run_log log_;
    int virtual_ticks_ = 0;
    int waits_ = 0;
    std::size_t next_scripted_ = 0;
    keyboard_state keyboard_;

    // The text screen drawn with the cursor off and on, made again only when
    // the text changes; the page shows the first and lays the cursor's cell
    // of the second over it, so a blink draws nothing.
    std::unique_ptr<page> text_off_ = std::make_unique<page>();
    std::unique_ptr<page> text_on_ = std::make_unique<page>();
    std::uint64_t rendered_version_ = 0;
    bool text_rendered_ = false;
    // The screen at the canvas's size, spread as the window spreads it, a
    // band of band_rows_ rows at a time; the page keeps one ImageData over
    // the band and puts the rows that changed.
    page_spreader spreader_;
    std::vector<std::uint32_t> band_;
    int band_rows_ = 1;
    std::array<std::uint32_t, 16> palette_{}; // in ImageData's byte order
    std::vector<std::uint32_t> cursor_cell_;
    // The shown picture at one pixel a screen pixel, made when the page asks.
    std::vector<std::uint32_t> rgba_ = std::vector<std::uint32_t>(page_width * page_height);
    const page* shown_picture_ = nullptr;
    const display* shown_display_ = nullptr;

    std::uint64_t shown_version_ = 0;
    screen_mode shown_mode_ = screen_mode::text;
    bool shown_anything_ = false;

    // Empty polls in quick succession mean the program is waiting in a loop.
    bool last_poll_empty_ = false;
    double last_poll_end_ms_ = 0;
    std::uint64_t last_poll_version_ = 0;
    bool core_presented_ = false;
    double last_yield_ms_;
};

// Reads the page's address parameters, says any bad one on the page, hands
// a web_backend over them to `run`, which runs a program on it (begin_run
// first), and tells the page how it ended: "ended" after end_program,
// "failed" with the reason after any other exception, or "held" when the
// parameters stop it.
void run_in_page(const page_parameters& parameters, const std::function<void(web_backend&)>& run);
