#include "record_options.h"

#include <algorithm>
#include <charconv>

namespace {

bool parse_whole(std::string_view text, long long low, long long high, long long& value) {
    if (text.empty() || text.size() > 12) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

} // namespace

const char record_usage[] =
    "usage: demo_record a|b [--clock TICKS] [--keys SCRIPT] [--passes N] [--out DIR] [--gif FILE] [--check]\n"
    "       demo_record --help | --version\n"
    "Runs demo_a or demo_b headless on a virtual clock with scripted keys.\n"
    "  --clock TICKS  tick count at program start, 0 to 1573039 (default: the real clock)\n"
    "  --keys SCRIPT  KEY typed ahead, N:KEY typed during the wait of pass N (default: space)\n"
    "  --passes N     passes of the frame loop to run (default 100)\n"
    "  --out DIR      write title.txt, title.png, setup.png, pass-NNNNN.png and trace.jsonl\n"
    "                 (without it the trace goes to standard output)\n"
    "  --gif FILE     write an animated GIF of what the screen shows: the title page,\n"
    "                 then each shown page for its tick, at 1280 x 960 (4:3), looping\n"
    "  --check        check the program's invariants after every pass; the first broken\n"
    "                 one ends the run with status 1\n"
    "  --help         this text;  --version  the version\n"
    "Keys: space esc enter tab backspace up down left right home end pgup pgdn ins del\n"
    "      f1 .. f10, comma colon, one other printable character other than blank,\n"
    "      #N for the key of character code N, #0.N for NUL and scan code N.\n"
    "Example: demo_record a --clock 1000 --keys \"space 5:6 6:6 7:8\" --passes 40 --out run\n";

bool parse_record_options(const std::vector<std::string>& args, record_options& options, std::string& error) {
    options = {};
    std::string script = "space";
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> value;
        if (arg.rfind("--", 0) == 0) {
            if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return true;
        }
        if (arg == "--version") {
            options.version = true;
            return true;
        }
        const bool takes_value =
            arg == "--clock" || arg == "--keys" || arg == "--passes" || arg == "--out" || arg == "--gif";
        if (takes_value && !value) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            value = args[++i];
        }
        long long number = 0;
        if (arg == "--clock") {
            if (!parse_whole(*value, 0, ticks_per_day - 1, number)) {
                error = "--clock takes a tick count from 0 to " + std::to_string(ticks_per_day - 1) + ", not " + quoted_for_message(*value);
                return false;
            }
            options.clock_ticks = static_cast<int>(number);
        } else if (arg == "--passes") {
            if (!parse_whole(*value, 0, max_passes, number)) {
                error = "--passes takes a whole number from 0 to " + std::to_string(max_passes) + ", not " + quoted_for_message(*value);
                return false;
            }
            options.passes = static_cast<int>(number);
        } else if (arg == "--keys") {
            script = *value;
        } else if (arg == "--out") {
            if (value->empty()) {
                error = "--out needs a folder name";
                return false;
            }
            options.out_dir = *value;
        } else if (arg == "--gif") {
            if (value->empty()) {
                error = "--gif needs a file name";
                return false;
            }
            options.gif_path = *value;
        } else if (arg == "--check") {
            if (value) {
                error = "--check takes no value";
                return false;
            }
            options.check = true;
        } else if ((arg == "a" || arg == "b") && !options.demo) {
            options.demo = arg[0];
        } else {
            error = arg.rfind("-", 0) == 0 ? "unknown option " + quoted_for_message(arg) : "unexpected argument " + quoted_for_message(arg);
            return false;
        }
    }
    if (!options.demo) {
        error = "name the demo to run: a or b";
        return false;
    }
    if (!parse_key_script(script, options.keys, error)) return false;

    // The keyboard buffer keeps only its first key_buffer_size keys; without a
    // Space among them the title page would wait for ever.
    const auto& ahead = options.keys.type_ahead;
    const auto kept = ahead.begin() + std::min<std::ptrdiff_t>(ahead.size(), key_buffer_size);
    if (std::find(ahead.begin(), kept, " ") == kept) {
        error = "the keys typed ahead must hold a space within their first " + std::to_string(key_buffer_size) +
                ", or the title page would wait for ever";
        return false;
    }
    return true;
}
