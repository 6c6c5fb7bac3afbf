// A backend without a window: time passes only inside waits, keys come from a
// script, and nothing is shown. demo_record and the tests run the programs on
// it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backend.h"
#include "display.h"
#include "key_script.h"

// The tick count of the machine's local clock now, for a run that fixes no
// clock of its own.
int local_tick_count();

class headless_backend : public backend {
public:
    explicit headless_backend(int start_ticks) : ticks_(start_ticks % ticks_per_day) {}

    void present(const display&) override {}
    void poll_events(display& d) override;
    int tick_count() override { return ticks_; }
    void wait_ticks(display& d, int n) override;

    // The pass now running; its wait types the keys scripted for it.
    int pass = 0;
    // In order of pass.
    std::vector<scripted_key> keys_during_passes;
    // The text screen as it stood when the program first polled the keyboard.
    std::optional<std::string> first_poll_text;
    page first_poll_picture{};
    page first_poll_picture_with_cursor{};

private:
    int ticks_;
    std::size_t next_key_ = 0;
};
