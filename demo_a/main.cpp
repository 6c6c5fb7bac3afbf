// demo_a in its window.
#include "common/run.h"
#include "demo_a/demo_a.h"
#include "platform/sdl2/sdl2_backend.h"

int main() {
    sdl2_backend window(demo_a::name);
    return run_program<demo_a>(window);
}
