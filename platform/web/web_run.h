// The parts of a web page's run that need no browser, so tests reach them
// natively: the address parameters, read as demo_record reads its options,
// and the log of a run that its link replays.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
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
    // The waits before this one neither sleep nor show anything, and the
    // page's keys wait until it: a run continued from a pass of another
    // reaches that pass at once.
    int quick_waits = 0;
};

// One of the address's values, with its length, so a NUL inside it is part
// of it (and refused) rather than its end; text is nullptr for one not given.
struct page_value {
    const char* text = nullptr;
    std::size_t size = 0;

    page_value() = default;
    page_value(const char* c_string) : text(c_string), size(c_string ? std::strlen(c_string) : 0) {}
    page_value(const char* bytes, std::size_t n) : text(bytes), size(n) {}
    bool given() const { return text != nullptr; }
    std::string_view view() const { return {text, size}; }
};

// The address's clock, passes and keys values, and run: the three in the
// link's compact form (encode_run). from, with run, continues the run from
// that pass by hand: its keys before the pass, then the visitor's.
struct page_parameters {
    page_value clock;
    page_value passes;
    page_value keys;
    page_value run;
    page_value from = {}; // only a link made by Play from here has it
};

// The longest key script the page takes, as long as demo_record reads from
// a file.
constexpr std::size_t longest_page_script = std::size_t(64) << 20;

// The options the values ask for. A bad value is left out and named in one
// line of problems, with its range, as demo_record words it; a long value is
// cut to its first few characters and its length.
web_options read_page_parameters(const page_parameters& p, std::vector<std::string>& problems);

// A run in few characters for the link's fragment: the clock (none is -1),
// the passes to hold after (none is -1) and the keys, in base64url. Keys go
// as the pass's step from the key before and the key's code, one byte for
// the common keys a step of under 15 passes apart.
std::string encode_run(int clock, int passes, const key_script& keys);
// The run encode_run wrote; false on anything else.
bool decode_run(std::string_view text, web_options& options);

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
    // The keys that replay the run: "space" then the keys by pass.
    key_script keys() const;
    // The same as a script, as the recorder reads it.
    std::string script() const { return format_key_script(keys()); }

  private:
    std::optional<int> clock_;
    int pass_ = -1;
    std::vector<scripted_key> keys_;
};
