// The seam between the drawing core and a platform. A backend shows what the
// core holds, hands typed keys to it with push_key and tells the time; it never
// draws. A new platform implements these four calls and nothing else.
#pragma once

struct display;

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
