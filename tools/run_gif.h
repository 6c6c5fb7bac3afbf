// A replayed run's GIF in memory, frame for frame as demo_record --gif
// writes it headless: the title page blinking (from the start only), then
// each shown page for the ticks it stood. Made a few passes at a time, so a
// page can make one between its frames.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/gif_frames.h"
#include "tools/replayed_run.h"

// How long a GIF shows the title page: sixteen frames with the cursor on and
// off in turn, at the screen's 133 ms each way in whole hundredths.
constexpr int title_gif_frames = 16;
constexpr double title_gif_seconds[2] = {0.13, 0.14};

class run_gif {
  public:
    // A fresh run (no pass run yet); passes as --passes, from as --from.
    run_gif(replayed_run& run, int passes, int from, int width, int height);
    // Runs up to `budget` passes into the GIF; true once it is whole.
    bool make(int budget);
    // The passes run so far.
    int passes_done() const { return run_->passes_run(); }
    // The file, once make returned true.
    const std::vector<std::uint8_t>& bytes() { return gif_.close(); }

  private:
    void add(const page& picture, double seconds);

    replayed_run* run_;
    int passes_, from_;
    gif_bytes gif_;
    bool has_frames_ = false;
    bool done_ = false;
};
