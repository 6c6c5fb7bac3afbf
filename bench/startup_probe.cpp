// demo_a's start, timed: the same window, program and title page, ending as
// soon as the title page has been presented once. Prints the milliseconds
// since STARTED_AT (seconds since the epoch, as bash's EPOCHREALTIME gives,
// taken just before the probe was started).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/run.h"
#include "demo_a/demo_a.h"
#include "platform/sdl2/sdl2_backend.h"

namespace {

class first_present_clock : public sdl2_backend {
  public:
    using sdl2_backend::sdl2_backend;
    // The first poll of the title page presents it before it returns.
    void poll_events(display& d) override {
        sdl2_backend::poll_events(d);
        const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        const char* started = std::getenv("STARTED_AT");
        if (started) std::printf("%.1f\n", (now - std::atof(started)) * 1000.0);
        std::fflush(stdout);
        end_program(d);
    }
};

} // namespace

int main() {
    first_present_clock window("demo_a");
    return run_program<demo_a>(window, "startup_probe", [](program_session<demo_a>& s) { start_demo(s.program); });
}
