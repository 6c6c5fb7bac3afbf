#include <cstdio>
#include <exception>
#include <string>

#include "demo_b.h"
#include "sdl2_backend.h"

int main() {
    sdl2_backend window("demo_b");
    std::string error;
    if (!window.open(error)) {
        std::fprintf(stderr, "demo_b: %s\n", error.c_str());
        return 1;
    }
    display d(window);
    demo_b program(d);
    try {
        start_demo_b(program);
        for (;;) run_pass(program);
    } catch (const program_ended&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo_b: %s\n", e.what());
        return 1;
    }
    return 0;
}
