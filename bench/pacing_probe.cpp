// demo_a in its window for a number of passes, timing the start of each new
// page's present against the tick boundary before it: how late each page
// reaches the window, how many presents each tick had, and how many ticks
// went by with none. Also how long after each wait's end the next present
// starts: the part of the lateness that the program's own pass and key
// poll take, which no waiting can remove and only a page prepared before
// its tick could.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/lateness.h"
#include "common/run.h"
#include "demo_a/demo_a.h"
#include "platform/sdl2/sdl2_backend.h"

namespace {

class timed_window : public sdl2_backend {
  public:
    using sdl2_backend::sdl2_backend;
    lateness_log log;
    std::vector<double> after_wait_ms;
    bool timing = false;

    void present(const display& d) override {
        if (timing && d.mode == screen_mode::graphics) {
            log.note_present();
            if (woke_) after_wait_ms.push_back(std::chrono::duration<double, std::milli>(now() - woke_at_).count());
            woke_ = false;
        }
        sdl2_backend::present(d);
    }
    void wait_ticks(display& d, int n) override {
        sdl2_backend::wait_ticks(d, n);
        woke_at_ = now();
        woke_ = true;
    }

  private:
    static std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }
    std::chrono::steady_clock::time_point woke_at_{};
    bool woke_ = false;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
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
    if (window.log.empty()) return 1;
    window.log.print(stdout);
    std::printf("from the wait's end to the present: median %.3f ms\n", median(window.after_wait_ms));
    return 0;
}
