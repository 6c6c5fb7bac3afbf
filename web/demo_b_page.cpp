// demo_b on a web page: the page calls run_demo once it has loaded and again
// for each "Run again", with its address's clock, passes and keys values or its run (and from).
#include <emscripten.h>

#include "demo_b/demo_b.h"
#include "web/page_program.h"
#include "web/page_replay.h"

// Each value is its bytes and their count, null when the address does not give it.
extern "C" EMSCRIPTEN_KEEPALIVE void run_demo(const char* clock, int clock_size, const char* passes, int passes_size,
                                              const char* keys, int keys_size, const char* run, int run_size,
                                              const char* from, int from_size) {
    run_program_in_page<demo_b>(
        page_parameters_from(clock, clock_size, passes, passes_size, keys, keys_size, run, run_size, from, from_size));
}

// Opens the run's compact form for the scrubber, Save picture and Save GIF;
// the passes it shows, or -1.
extern "C" EMSCRIPTEN_KEEPALIVE int page_replay_open(const char* run, int size) {
    return open_page_replay<demo_b>(run, size);
}
