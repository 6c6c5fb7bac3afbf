#include "tools/run_gif.h"

run_gif::run_gif(replayed_run& run, int passes, int from, int width, int height)
    : run_(&run), passes_(passes), from_(from), gif_(width, height) {
    if (from_ == 0)
        for (int blink = 0; blink < title_gif_frames; ++blink)
            add(run.title(blink % 2 == 0), title_gif_seconds[blink % 2]);
}

void run_gif::add(const page& picture, double seconds) {
    has_frames_ = true;
    gif_.add(picture, seconds);
}

bool run_gif::make(int budget) {
    for (; !done_ && budget > 0; --budget) {
        const int pass = run_->passes_run();
        if (pass >= passes_ || run_->ended()) {
            done_ = true;
            break;
        }
        // The page selected at the start of the pass stood through its wait;
        // on the virtual clock no time passes outside the waits.
        const int ticks = run_->run_pass();
        if (pass >= from_) add(run_->screen().pages[run_->screen().visible_page], ticks * seconds_per_tick);
    }
    if (run_->passes_run() >= passes_ || run_->ended()) done_ = true;
    // A run that ended before `from` has no frame of its own: it gets the
    // last picture shown.
    if (done_ && !has_frames_) add(run_->screen().pages[run_->screen().visible_page], seconds_per_tick);
    return done_;
}
