// demo_record's command line, parsed without side effects so that bad input is
// refused before anything runs or is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "headless_backend.h"
#include "key_script.h"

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

constexpr int max_passes = max_script_pass;

bool parse_record_options(const std::vector<std::string>& args, record_options& options, std::string& error);

extern const char record_usage[];
