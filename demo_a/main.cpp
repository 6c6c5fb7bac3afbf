#include <cstdio>
#include <exception>
#include <string>

#include "demo_a.h"
#include "sdl2_backend.h"

int main() {
    sdl2_backend window("demo_a");
    std::string error;
    if (!window.open(error)) {
        std::fprintf(stderr, "demo_a: %s\n", error.c_str());
        return 1;
    }
    display d(window);
    demo_a program(d);
    try {
        start_demo_a(program);
        for (;;) run_frame(program);
    } catch (const program_ended&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo_a: %s\n", e.what());
        return 1;
    }
    return 0;
}
