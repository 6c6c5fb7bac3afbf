// demo_b in its window.
#include "common/run.h"
#include "demo_b/demo_b.h"
#include "platform/sdl2/sdl2_backend.h"

int main() {
    sdl2_backend window(demo_b::name);
    return run_program<demo_b>(window);
}
