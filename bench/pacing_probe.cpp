// demo_a in its window for a number of passes, timing each return from the
// window backend's wait against the tick boundary it waited for: how late
// the pass starts, and how many ticks went by unseen.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo_a.h"
#include "sdl2_backend.h"

namespace {

class timed_window : public sdl2_backend {
public:
    using sdl2_backend::sdl2_backend;
    std::vector<double> late_ms;
    long missed = 0;

    void wait_ticks(display& d, int n) override {
        sdl2_backend::wait_ticks(d, n);
        // The clock the backend places the tick boundaries by.
        const double s = machine_clock().seconds_since_local_midnight();
        const double tick = std::floor(s * ticks_per_second);
        late_ms.push_back((s - tick / ticks_per_second) * 1000.0);
        const long t = static_cast<long>(tick);
        if (last_tick_ >= 0 && t - last_tick_ > n) missed += t - last_tick_ - n;
        last_tick_ = t;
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
    std::string error;
    if (!window.open(error)) {
        std::fprintf(stderr, "pacing_probe: %s\n", error.c_str());
        return 1;
    }
    display d(window);
    demo_a program(d);
    push_key(d, " ");
    try {
        start_demo_a(program);
        window.late_ms.clear(); // the title page's own waits are not passes
        window.missed = 0;
        for (int i = 0; i < passes; ++i) run_frame(program);
    } catch (const program_ended&) {
    }
    const auto& late = window.late_ms;
    if (late.empty()) return 1;
    std::printf("passes %zu  late median %.2f ms  p99 %.2f ms  max %.2f ms  missed ticks %ld\n", late.size(),
                quantile(late, 0.5), quantile(late, 0.99), *std::max_element(late.begin(), late.end()),
                window.missed);
    return 0;
}
