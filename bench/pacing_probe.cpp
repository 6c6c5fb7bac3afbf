// demo_a in its window for a number of passes, timing the start of each new
// page's present against the tick boundary before it: how late each page
// reaches the window, how many presents each tick had, and how many ticks
// went by with none.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/run.h"
#include "demo_a/demo_a.h"
#include "platform/sdl2/sdl2_backend.h"

namespace {

class timed_window : public sdl2_backend {
  public:
    using sdl2_backend::sdl2_backend;
    std::vector<double> late_ms;
    long missed = 0;
    long extra = 0; // presents beyond the first in a tick
    bool timing = false;

    void present(const display& d) override {
        if (timing && d.mode == screen_mode::graphics) {
            // The clock the backend places the tick boundaries by.
            const double s = machine_clock().seconds_since_local_midnight();
            const double tick = std::floor(s * ticks_per_second);
            late_ms.push_back((s - tick / ticks_per_second) * 1000.0);
            const long t = static_cast<long>(tick);
            if (last_tick_ >= 0 && t == last_tick_) ++extra;
            if (last_tick_ >= 0 && t - last_tick_ > 1) missed += t - last_tick_ - 1;
            last_tick_ = t;
        }
        sdl2_backend::present(d);
    }

  private:
    long last_tick_ = -1;
};

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(std::ceil(q * v.size())) - 1);
    return v[i];
}

} // namespace

int main(int argc, char** argv) {
    const int passes = argc > 1 ? std::atoi(argv[1]) : 500;
    timed_window window("demo_a");
    const int status = run_program<demo_a>(window, "pacing_probe", [&](program_session<demo_a>& s) {
        push_key(s.screen, " ");
        start_demo(s.program);
        // The title page, the set-up and the first pass's present, which
        // follows them rather than a wait, are not timed.
        run_pass(s.program);
        window.timing = true;
        for (int i = 0; i < passes; ++i)
            run_pass(s.program);
    });
    if (status != 0) return status;
    const auto& late = window.late_ms;
    if (late.empty()) return 1;
    std::printf("presents %zu  late median %.2f ms  p99 %.2f ms  max %.2f ms  missed ticks %ld  extra presents %ld\n",
                late.size(), quantile(late, 0.5), quantile(late, 0.99), *std::max_element(late.begin(), late.end()),
                window.missed, window.extra);
    return 0;
}
