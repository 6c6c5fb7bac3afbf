// demo_record's command line, parsed without side effects so that bad input is
// refused before anything runs or is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/display.h"
#include "platform/keyboard/key_script.h"

// A GIF frame size: 640 columns repeated width / 640 times, rows spread
// evenly over height.
struct gif_size {
    int width;
    int height;
};

struct record_options {
    char demo = 0; // 'a' or 'b'
    std::optional<int> clock_ticks;
    key_script keys;
    int passes = 100;
    std::optional<std::string> out_dir;
    std::optional<std::string> gif_path;
    gif_size gif_frame{640, 480};
    // Pictures and GIF frames only from this pass on; the title page's and
    // the set-up's only when it is 0.
    int from_pass = 0;
    bool passes_given = false;
    bool trace_to_stdout = false; // --trace -
    // Read by the caller (a side effect), then handed to set_key_script.
    std::optional<std::string> keys_file; // "-" for standard input
    // Play in the real window on the real clock; keys come from the keyboard.
    bool window = false;
    bool check = false; // check every pass's invariants, ending at the first broken one
    bool help = false;
    bool version = false;
};

constexpr int max_passes = max_script_pass;

bool parse_record_options(const std::vector<std::string>& args, record_options& options, std::string& error);

// Parses a key script into options.keys and checks that the title page can
// get its Space from it; --keys-file's text comes through here too.
bool set_key_script(std::string_view script, record_options& options, std::string& error);

// The GIF sizes --gif-size takes: 4:3, each page column repeated a whole
// number of times.
bool parse_gif_size(std::string_view text, gif_size& size);

extern const char record_usage[];
