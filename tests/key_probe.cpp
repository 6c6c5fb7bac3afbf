// A window on the SDL2 backend that prints each key poll_key returns, one
// key script name a line, until the window is closed: what the window tests
// type into it is checked against what a program reads.
#include <cstdio>
#include <string>

#include "common/run.h"
#include "display/display.h"
#include "platform/keyboard/key_script.h"
#include "platform/sdl2/sdl2_backend.h"

namespace {

// A program that only reads keys.
struct key_echo {
    static constexpr const char* name = "key_probe";
    explicit key_echo(display& d) : screen(d) {}
    display& screen;
};

void start_demo(key_echo&) {}

void run_pass(key_echo& p) {
    const std::string key = poll_key(p.screen);
    if (key.empty()) return;
    std::printf("%s\n", key_name_for_text(key).c_str());
    std::fflush(stdout);
}

} // namespace

int main() {
    sdl2_backend window(key_echo::name);
    return run_program<key_echo>(window);
}
