// A run replayed as demo_record replays it headless: the virtual clock from
// a tick count, the keys typed ahead and by pass, one pass at a time. It
// keeps the program's whole state every few hundred passes, so going to any
// pass, back or forth, runs at most that many passes.
#pragma once

#include <memory>
#include <vector>

#include "display/display.h"
#include "platform/keyboard/key_script.h"

class replayed_run {
  public:
    // How often a state is kept, in passes: a pass costs a few microseconds,
    // a kept state half a megabyte.
    static constexpr int keep_every = 512;

    virtual ~replayed_run() = default;

    // The title page as the program first polled on it, with the cursor in
    // its cell or without.
    virtual const page& title(bool cursor) const = 0;
    virtual const display& screen() const = 0;
    // The passes of the frame loop that have run.
    virtual int passes_run() const = 0;
    // True when the last pass ended the program (Escape): nothing runs after.
    virtual bool ended() const = 0;
    // Runs the next pass; the ticks it waited, 0 once ended.
    virtual int run_pass() = 0;
    // Runs or goes back until exactly `passes` passes have run, or fewer if
    // the program ends first.
    virtual void seek(int passes) = 0;
    // Runs up to `budget` passes past the last kept state, so a later seek
    // anywhere before `passes` runs few; true once the states reach it (or
    // the program's end).
    virtual bool prepare(int passes, int budget) = 0;
    // The picture the recorder writes for pass `pass` (pass-N.png): the page
    // that pass drew. Runs to it; null when the run ends before.
    const page* pass_picture(int pass) {
        if (pass < 0) return nullptr;
        seek(pass + 1);
        if (passes_run() != pass + 1 || ended()) return nullptr;
        return &screen().pages[screen().active_page];
    }
};

// demo 'a' or 'b', from the tick count `clock`, typing keys.type_ahead before
// the start and keys.during_passes in their passes' waits; the title page and
// set-up have run. Without keep_states it only runs forward (a GIF's run).
std::unique_ptr<replayed_run> replay_run(char demo, int clock, const key_script& keys, bool keep_states = true);
