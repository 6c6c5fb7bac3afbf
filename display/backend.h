// The seam between the drawing core and a platform, and what only platforms
// call. A backend shows what the core holds, hands typed keys to it with
// push_key and tells the time; it never draws. A new platform implements the
// four calls of class backend and nothing else (platform/headless/ is the
// smallest that works).
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "display/display.h"

class backend {
  public:
    virtual ~backend() = default;

    // Shows the screen as it is now (render_screen gives the picture). Called
    // by the core when the visible picture changes at once: a page selection,
    // a mode change.
    virtual void present(const display& d) = 0;

    // Delivers the input that has arrived since the last call, through
    // push_key. Called by every poll_key, so a backend may also keep its
    // window alive, present a changed text screen and, when polls come back
    // empty in quick succession, yield the processor for a moment here.
    // Closing the window ends the program as end_program does.
    virtual void poll_events(display& d) = 0;

    // The tick count now: ticks since midnight, 0 to ticks_per_day - 1.
    virtual int tick_count() = 0;

    // Returns after the tick count has changed n times, delivering input
    // meanwhile. The wait must neither hang nor spin when the count wraps at
    // midnight or the wall clock jumps.
    virtual void wait_ticks(display& d, int n) = 0;
};

// Thrown by a backend whose screen has gone away under it (a lost connection
// to the display server): the run cannot go on, and its caller may still keep
// what the passes before it made. what() names the display.
struct display_lost : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Keys: a key typed into a full buffer (key_buffer_size keys) is dropped.
void push_key(display& d, const std::string& key);

// The text cursor is on this long, then off as long: the PC's hardware cursor
// blinks 8 frames on and 8 off at 60 Hz.
constexpr int cursor_blink_ms = 133;

// The 16 standard colours as 0xRRGGBB, indexed by colour number.
extern const std::array<std::uint32_t, 16> standard_palette;

// The picture the screen shows now, as colour numbers: the visible page in
// graphics mode, or the text screen drawn with the 8 x 14 font (light grey on
// black) in text mode. The text cursor is drawn when show_cursor is set.
void render_screen(const display& d, page& out, bool show_cursor);
// The same picture without a copy in graphics mode: the visible page itself,
// or the text screen drawn into scratch.
const page& screen_picture(const display& d, page& scratch, bool show_cursor);
// The text screen as 25 lines of 80 characters.
std::string text_screen_lines(const display& d);

// The tick count a reading of the local clock gives, and how long until it
// next changes. Every backend that reads a real clock comes through here.
struct tick_reading {
    int ticks;              // 0 to ticks_per_day - 1
    double seconds_to_next; // > 0, at most one tick and the 2.2 ms below
};
// The count goes back to 0 only at midnight: the day's last tick lasts until
// then (2.2 ms longer than the others, the day not being whole ticks) and on
// through a leap second (a reading from 86400 up), with no boundary ahead
// until the clock comes back to 0, so seconds_to_next is then one tick. A
// negative or NaN reading counts as midnight, +infinity as a leap second.
tick_reading read_tick_clock(double seconds_since_midnight);
