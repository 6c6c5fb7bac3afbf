// demo_record's command line and key scripts, parsed without side effects so
// that bad input is refused before anything runs or is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "headless_backend.h"

struct key_script {
    std::vector<std::string> type_ahead;       // typed before the program starts
    std::vector<scripted_key> during_passes;   // in order of pass
};

struct record_options {
    char demo = 0; // 'a' or 'b'
    std::optional<int> clock_ticks;
    key_script keys;
    int passes = 100;
    std::optional<std::string> out_dir;
    std::optional<std::string> gif_path;
    bool check = false; // check every pass's invariants, ending at the first broken one
    bool help = false;
    bool version = false;
};

constexpr int max_passes = 100000000;

// The key text a key name stands for: "space", "esc", "up", "f1", ... or one
// printable character other than blank, comma and colon.
std::optional<std::string> key_text_for_name(std::string_view name);

// Items separated by blanks or commas: KEY (typed ahead) or N:KEY (typed during
// the wait of pass N).
bool parse_key_script(std::string_view script, key_script& keys, std::string& error);

bool parse_record_options(const std::vector<std::string>& args, record_options& options, std::string& error);

extern const char record_usage[];
