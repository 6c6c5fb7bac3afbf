// demo_b on a web page: the page calls run_demo once it has loaded and again
// for each "Run again".
#include <emscripten.h>

#include <memory>

#include "demo_b.h"
#include "web_backend.h"

// A negative clock means the real one; a negative pass count, no hold.
extern "C" EMSCRIPTEN_KEEPALIVE void run_demo(int clock_ticks, int passes) {
    web_options options;
    if (clock_ticks >= 0) options.start_ticks = clock_ticks;
    if (passes >= 0) options.hold_at_wait = passes;
    run_in_page(options, [](display& d) {
        const auto program = std::make_unique<demo_b>(d);
        start_demo_b(*program);
        for (;;) run_pass(*program);
    });
}
