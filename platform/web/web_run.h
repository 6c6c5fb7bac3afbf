// The parts of a web page's run that need no browser, so tests reach them
// natively: the address parameters, read as demo_record reads its options,
// and the log of a run that its link replays.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/keyboard/key_script.h"

struct web_options {
    // The tick count at start. With it, time passes only inside waits, as on
    // the headless backend, so a run can be compared with a recording.
    std::optional<int> start_ticks;
    // Holds the program in this wait (0-based) for good and tells the page:
    // in the demos wait N belongs to pass N, so the picture pass N - 1 drew
    // stays on the screen.
    std::optional<int> hold_at_wait;
    // Typed ahead before the program starts, and during the wait of a pass.
    key_script keys;
};

// The address's clock, passes and keys values; nullptr for one not given.
struct page_parameters {
    const char* clock = nullptr;
    const char* passes = nullptr;
    const char* keys = nullptr;
};

// The options the values ask for. A bad value is left out and named in one
// line of problems, with its range, as demo_record words it.
web_options read_page_parameters(const page_parameters& p, std::vector<std::string>& problems);

// A run as the page played it: the tick count the program read and the keys
// that reached its keyboard buffer, each with the pass in whose wait (or
// poll) it came. Replayed with the clock, "space" typed ahead and these keys,
// the recorder or the page makes the same pictures.
class run_log {
  public:
    // The program reads the clock once, to seed its random numbers.
    void clock_read(int ticks);
    // Called as the wait of pass `pass` begins, before it delivers keys.
    // Keys still in the buffer at the first wait came during the title page
    // (after its Space) or the set-up; nothing reads them before pass 0, so
    // they replay as typed in pass 0's wait, into the same empty buffer.
    void wait_begins(const display& d, int pass);
    // A key the buffer took. Before the first wait it is only counted on
    // through the buffer, above.
    void key_taken(const std::string& key);

    std::optional<int> clock() const { return clock_; }
    // The script that replays the run: "space" then the keys by pass.
    std::string script() const;

  private:
    std::optional<int> clock_;
    int pass_ = -1;
    std::vector<scripted_key> keys_;
};
