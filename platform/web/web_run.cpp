#include "platform/web/web_run.h"

namespace {

constexpr int max_passes = max_script_pass;

} // namespace

web_options read_page_parameters(const page_parameters& p, std::vector<std::string>& problems) {
    web_options options;
    long long number = 0;
    if (p.clock) {
        if (parse_whole(p.clock, 0, ticks_per_day - 1, number))
            options.start_ticks = static_cast<int>(number);
        else
            problems.push_back("clock takes a tick count from 0 to " + std::to_string(ticks_per_day - 1) + ", not " +
                               quoted_for_message(p.clock) + ": the demo runs on the real clock");
    }
    if (p.passes) {
        if (parse_whole(p.passes, 0, max_passes, number))
            options.hold_at_wait = static_cast<int>(number);
        else
            problems.push_back("passes takes a whole number from 0 to " + std::to_string(max_passes) + ", not " +
                               quoted_for_message(p.passes) + ": the demo runs without stopping");
    }
    if (p.keys) {
        std::string error;
        if (!parse_key_script(p.keys, options.keys, error)) {
            options.keys = {};
            problems.push_back("keys: " + error + ": the demo runs with no keys typed for it");
        }
    }
    return options;
}

void run_log::clock_read(int ticks) {
    if (!clock_) clock_ = ticks;
}

void run_log::wait_begins(const display& d, int pass) {
    if (pass_ < 0)
        for (int i = 0; i < d.key_count; ++i)
            keys_.push_back({0, d.keys[(d.key_first + i) % key_buffer_size]});
    pass_ = pass;
}

void run_log::key_taken(const std::string& key) {
    if (pass_ >= 0) keys_.push_back({pass_, key});
}

std::string run_log::script() const {
    key_script keys;
    keys.type_ahead.push_back(" ");
    keys.during_passes = keys_;
    return format_key_script(keys);
}
