// demo_a on a web page: the page calls run_demo once it has loaded and again
// for each "Run again", with its address's clock, passes and keys values.
#include <emscripten.h>

#include "demo_a/demo_a.h"
#include "web/page_program.h"

// Each value is null when the address does not give it.
extern "C" EMSCRIPTEN_KEEPALIVE void run_demo(const char* clock, const char* passes, const char* keys) {
    run_program_in_page<demo_a>({clock, passes, keys});
}
