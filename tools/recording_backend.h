// A backend around another one that notes what makes a run what it is: the
// tick count the program read, the pass in which each key reached the
// keyboard buffer, and the title page as it first stood. From these a run
// played by hand in the window is written down as a key script and a clock
// that the headless recorder replays exactly.
#pragma once

#include <optional>
#include <string>

#include "display/backend.h"
#include "display/display.h"
#include "platform/keyboard/key_script.h"

class recording_backend : public backend {
  public:
    // With start_ticks, the tick count reads start_ticks at construction and
    // runs on from there with the inner backend's ticks.
    recording_backend(backend& inner, std::optional<int> start_ticks);

    void present(const display& d) override { inner_->present(d); }
    void poll_events(display& d) override;
    int tick_count() override;
    void wait_ticks(display& d, int n) override;

    // The recorder calls this before each pass of the frame loop. At pass 0
    // the keys still in the buffer (typed during the title page after its
    // Space, or during the set-up) are noted as typed in pass 0: nothing
    // reads the buffer between the title page and that pass's poll.
    void begin_pass(const display& d, int pass);
    // The tick count for the recorder's own use: not noted as a read.
    int ticks_now();

    // The keys that reached the buffer, by pass; type-ahead is the one Space
    // the title page waits for (keys it read before that had no effect).
    key_script keys_seen() const;
    // The tick count the program last read before the frame loop (its
    // random seed), if it did.
    std::optional<int> clock_read() const { return clock_read_; }
    // The inner backend ended the program (window closed, a signal) during
    // the current pass, rather than the program itself on Escape.
    bool ended_by_platform() const { return ended_by_platform_; }
    // The inner backend took keys out of the buffer itself: the keys noted
    // do not replay the run.
    bool keys_lost() const { return keys_lost_; }
    // Drops the keys noted for the current pass, which did not run to its
    // end.
    void drop_current_pass();

    // The text screen as it stood when the program first polled the keyboard.
    std::optional<std::string> first_poll_text;
    page first_poll_picture{};
    page first_poll_picture_with_cursor{};

  private:
    // Notes the keys pushed since the buffer held `before` keys.
    void note_new_keys(const display& d, int before);
    template <class Call> void forward(display& d, Call call);

    backend* inner_;
    int offset_ = 0; // added to the inner tick count
    int pass_ = -1;  // -1 during the title page and the set-up
    key_script keys_;
    std::optional<int> clock_read_;
    bool ended_by_platform_ = false;
    bool keys_lost_ = false;
};
