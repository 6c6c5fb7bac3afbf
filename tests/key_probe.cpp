// A window on the SDL2 backend that prints each key poll_key returns, one
// key script name a line, until the window is closed: what the window tests
// type into it is checked against what a program reads.
#include <cstdio>
#include <string>

#include "display.h"
#include "key_script.h"
#include "sdl2_backend.h"

int main() {
    sdl2_backend window("key_probe");
    std::string error;
    if (!window.open(error)) {
        std::fprintf(stderr, "key_probe: %s\n", error.c_str());
        return 1;
    }
    display d(window);
    try {
        for (;;) {
            const std::string key = poll_key(d);
            if (key.empty()) continue;
            std::printf("%s\n", key_name_for_text(key).c_str());
            std::fflush(stdout);
        }
    } catch (const program_ended&) {
    }
    return 0;
}
