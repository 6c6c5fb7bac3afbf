// A run's link replayed inside the page, on the virtual clock as demo_record
// replays it, beside the live program: the pictures of any pass for the
// scrubber and Save picture, and the run's GIF, made a slice at a time.
// Each demo's page opens its own program's replay (open_page_replay); the
// rest is web/page_replay.cpp.
#pragma once

#include <memory>
#include <string_view>

#include "platform/web/web_run.h"
#include "tools/replay_program.h"

// Makes a fresh replay of a run: keep_states for seeking back and forth.
using replay_maker = std::unique_ptr<replayed_run> (*)(int clock, const key_script& keys, bool keep_states);

// Takes the run's compact form (encode_run); the passes it shows, or -1 for
// a run that cannot be replayed here (no clock, no passes).
int open_page_replay(std::string_view run, replay_maker make);

template <class Program> int open_page_replay(const char* run, int size) {
    return open_page_replay(std::string_view(run, static_cast<std::size_t>(size)), replay_program<Program>);
}
