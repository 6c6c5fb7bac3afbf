// How late each present starts after the tick boundary before it, by the
// clock the window backend places its ticks by, and how the presents fall
// on the ticks: the pacing probe and the present floor keep the same log,
// so the idle script can set them side by side. With LATENESS_LOG set, each
// lateness is also added to that file, one a line in milliseconds, so that
// several runs can be taken together.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "display/backend.h"
#include "platform/sdl2/backend_clock.h"

class lateness_log {
  public:
    // Called as a present starts.
    void note_present() {
        const double s = machine_clock().seconds_since_local_midnight();
        const double tick = std::floor(s * ticks_per_second);
        late_ms_.push_back((s - tick / ticks_per_second) * 1000.0);
        const long t = static_cast<long>(tick);
        if (last_tick_ >= 0 && t == last_tick_) ++extra_;
        if (last_tick_ >= 0 && t - last_tick_ > 1) missed_ += t - last_tick_ - 1;
        last_tick_ = t;
    }
    bool empty() const { return late_ms_.empty(); }

    ~lateness_log() {
        const char* path = std::getenv("LATENESS_LOG");
        if (path == nullptr || *path == '\0') return;
        if (std::FILE* f = std::fopen(path, "a")) {
            for (const double ms : late_ms_)
                std::fprintf(f, "%.4f\n", ms);
            std::fclose(f);
        }
    }

    // One line: presents, late median, p99 and max, missed ticks, extra presents.
    void print(std::FILE* to) const {
        if (late_ms_.empty()) {
            std::fprintf(to, "presents 0\n");
            return;
        }
        std::fprintf(to,
                     "presents %zu  late median %.2f ms  p99 %.2f ms  max %.2f ms  missed ticks %ld  extra presents "
                     "%ld\n",
                     late_ms_.size(), quantile(0.5), quantile(0.99),
                     *std::max_element(late_ms_.begin(), late_ms_.end()), missed_, extra_);
    }

  private:
    double quantile(double q) const {
        std::vector<double> v = late_ms_;
        std::sort(v.begin(), v.end());
        const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(std::ceil(q * v.size())) - 1);
        return v[i];
    }

    std::vector<double> late_ms_;
    long last_tick_ = -1;
    long missed_ = 0;
    long extra_ = 0; // presents beyond the first in a tick
};
