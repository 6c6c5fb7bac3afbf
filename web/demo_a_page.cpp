// demo_a on a web page: the page calls run_demo once it has loaded and again
// for each "Run again", with its address's clock, passes and keys values.
#include <emscripten.h>

#include <memory>

#include "demo_a.h"
#include "web_backend.h"

// Each value is null when the address does not give it.
extern "C" EMSCRIPTEN_KEEPALIVE void run_demo(const char* clock, const char* passes, const char* keys) {
    run_in_page({clock, passes, keys}, [](display& d) {
        const auto program = std::make_unique<demo_a>(d);
        start_demo_a(*program);
        for (;;)
            run_frame(*program);
    });
}
