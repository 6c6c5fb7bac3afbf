/*
 * Turns the command line into a record_options, or refuses it with a one-line error.
 * parse_record_options walks the arguments once, splitting off values and filling fields, then
 * tests the rules that span several options, which can't be judged until all are read. The keys
 * come last: a script goes through set_key_script, while a keys file is only named here. A result
 * of false can leave options partly filled, so its fields count only after true.
 */
#include "tools/record_options.h"

#include <algorithm>

// The numbers and sizes here are plain text, so a change to ticks_per_day, to the default pass
// count or to the list in parse_gif_size has to be repeated by hand.
const char record_usage[] = "usage: demo_record a|b [--clock TICKS] [--keys SCRIPT|--keys-file FILE|--window]\n"
                            "         [--passes N] [--out DIR] [--gif FILE] [--gif-size WxH] [--from N]\n"
                            "         [--trace -] [--check]\n"
                            "       demo_record --help | --version\n"
                            "Runs demo_a or demo_b headless on a virtual clock with scripted keys, or in the\n"
                            "window as played by hand, and records what it draws.\n"
                            "  --clock TICKS     tick count at program start, 0 to 1573039 (default: now)\n"
                            "  --keys SCRIPT     KEY typed ahead, N:KEY typed during the wait of pass N\n"
                            "                    (default: space)\n"
                            "  --keys-file FILE  the same script from a file of any length, - for stdin\n"
                            "  --window          play in the window on the real clock (from --clock if\n"
                            "                    given); replay.txt in --out, and standard error, get the\n"
                            "                    command line that replays the run exactly\n"
                            "  --passes N        passes of the frame loop (default 100; --window: until Esc)\n"
                            "  --out DIR         write title.txt, title.png, setup.png, pass-NNNNN.png and\n"
                            "                    trace.jsonl\n"
                            "  --gif FILE        write an animated GIF of what the screen shows: the title\n"
                            "                    page, then each shown page for its tick, looping\n"
                            "  --gif-size WxH    640x480 (default), 1280x960, 1920x1440 or 2560x1920\n"
                            "  --from N          pictures and GIF frames only from pass N on (the trace\n"
                            "                    keeps all); the title page's and set-up's only from 0\n"
                            "  --trace -         the trace on standard output too (it goes there anyway\n"
                            "                    without --out and --gif)\n"
                            "  --check           check the program's invariants after every pass; the\n"
                            "                    first broken one ends the run with status 1\n"
                            "  --help            this text;  --version  the version\n"
                            "Keys: space esc enter tab backspace up down left right home end pgup pgdn ins del\n"
                            "      f1 .. f10, comma colon, one other printable character other than blank,\n"
                            "      shift+KEY ctrl+KEY alt+KEY as a PC reads them (ctrl+a, alt+6, shift+tab),\n"
                            "      #N for the key of character code N, #0.N for NUL and scan code N.\n"
                            "Example: demo_record a --clock 1000 --keys \"space 5:6 6:6 7:8\" --passes 40 --out run\n";

bool parse_gif_size(std::string_view text, gif_size& size) {
    for (const gif_size s : {gif_size{640, 480}, gif_size{1280, 960}, gif_size{1920, 1440}, gif_size{2560, 1920}}) {
        // The whole text is compared with each size written out, so only the exact form passes:
        // 640x480 does, 640X480 and 0640x480 don't. On false, size stays as it was.
        if (text == std::to_string(s.width) + "x" + std::to_string(s.height)) {
            size = s;
            return true;
        }
    }
    return false;
}

bool set_key_script(std::string_view script, record_options& options, std::string& error) {
    if (!parse_key_script(script, options.keys, error)) return false;
    // The keyboard buffer keeps only its first key_buffer_size keys; without a
    // Space among them the title page would wait for ever.
    const auto& ahead = options.keys.type_ahead;
    // The smaller of the two counts keeps this from running past a short list: with fewer keys
    // than key_buffer_size it is ahead.end(), with more it cuts off the rest, so a space typed
    // after the cut counts as missing.
    const auto kept = ahead.begin() + std::min<std::ptrdiff_t>(ahead.size(), key_buffer_size);
    if (std::find(ahead.begin(), kept, " ") == kept) {
        error = "the keys typed ahead must hold a space within their first " + std::to_string(key_buffer_size) +
                ", or the title page would wait for ever";
        return false;
    }
    return true;
}

bool parse_record_options(const std::vector<std::string>& args, record_options& options, std::string& error) {
    options = {};
    // Stands when neither --keys nor --keys-file is given.
    std::string script = "space";
    bool keys_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> value;
        if (arg.rfind("--", 0) == 0) {
            // Splits at the first = only, so --keys=5:= gives the name --keys and the value 5:=.
            // With nothing after the = the value is empty but still present, so the next argument
            // isn't taken for it.
            if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        // Ends the parse at once: later arguments go unread and no demo is needed, so the caller
        // has to look at help and version before demo.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return true;
        }
        if (arg == "--version") {
            options.version = true;
            return true;
        }
        // The branches for these options read *value without a test of their own, so a new option
        // with a value has to join this list, or it would read an empty optional when written
        // without =.
        const bool takes_value = arg == "--clock" || arg == "--keys" || arg == "--passes" || arg == "--out" ||
                                 arg == "--gif" || arg == "--keys-file" || arg == "--from" || arg == "--gif-size" ||
                                 arg == "--trace";
        if (takes_value && !value) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, which lets a lone - through for
            // --keys-file and --trace; ++i keeps the loop from reading it again as an option.
            value = args[++i];
        }
        long long number = 0;
        if (arg == "--clock") {
            // Ticks count from 0, so the highest one allowed is one less than ticks_per_day.
            if (!parse_whole(*value, 0, ticks_per_day - 1, number)) {
                error = "--clock takes a tick count from 0 to " + std::to_string(ticks_per_day - 1) + ", not " +
                        quoted_for_message(*value);
                return false;
            }
            options.clock_ticks = static_cast<int>(number);
        } else if (arg == "--passes") {
            if (!parse_whole(*value, 0, max_passes, number)) {
                error = "--passes takes a whole number from 0 to " + std::to_string(max_passes) + ", not " +
                        quoted_for_message(*value);
                return false;
            }
            options.passes = static_cast<int>(number);
            // Kept apart from the count because the --from test below has to tell a number given
            // for a window run from the default.
            options.passes_given = true;
        } else if (arg == "--from") {
            if (!parse_whole(*value, 0, max_passes, number)) {
                error = "--from takes a pass number from 0 to " + std::to_string(max_passes) + ", not " +
                        quoted_for_message(*value);
                return false;
            }
            options.from_pass = static_cast<int>(number);
        } else if (arg == "--keys" || arg == "--keys-file") {
            // One flag serves both options: without it a script and a file could both be set, and
            // the file would win silently at the end.
            if (keys_given) {
                error = "give the keys once, with --keys or --keys-file";
                return false;
            }
            keys_given = true;
            if (arg == "--keys") {
                script = *value;
            } else if (value->empty()) {
                error = "--keys-file needs a file name, or - for standard input";
                return false;
            } else {
                options.keys_file = *value;
            }
        } else if (arg == "--gif-size") {
            if (!parse_gif_size(*value, options.gif_frame)) {
                error = "--gif-size takes 640x480, 1280x960, 1920x1440 or 2560x1920, not " + quoted_for_message(*value);
                return false;
            }
        } else if (arg == "--trace") {
            if (*value != "-") {
                error = "--trace takes - (standard output); with --out the trace is DIR/trace.jsonl";
                return false;
            }
            options.trace_to_stdout = true;
        } else if (arg == "--window") {
            // A value here can only have come from --window=, as this option doesn't take the next
            // argument.
            if (value) {
                error = "--window takes no value";
                return false;
            }
            options.window = true;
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
            // Only the first a or b lands here; given "a b", the b goes on to the unexpected
            // argument below.
            options.demo = arg[0];
        } else {
            error = arg.rfind("-", 0) == 0 ? "unknown option " + quoted_for_message(arg)
                                           : "unexpected argument " + quoted_for_message(arg);
            return false;
        }
    }
    if (!options.demo) {
        error = "name the demo to run: a or b";
        return false;
    }
    // A window run lasts until Escape unless --passes is given, so there
    // --from can only be checked against a count given.
    if (options.from_pass > 0 && (options.passes_given || !options.window) && options.from_pass >= options.passes) {
        // Passes count from 0, so with --passes 40 the last is 39 and --from 40 is refused. A
        // count of 0 has no last pass to name, hence its own wording.
        error = "--from " + std::to_string(options.from_pass) + " is past the last pass: " +
                (options.passes == 0 ? std::string("--passes 0 runs none")
                                     : "--passes " + std::to_string(options.passes) + " runs passes 0 to " +
                                           std::to_string(options.passes - 1));
        return false;
    }
    // Tested after the loop so that the order of --window and the key options doesn't matter.
    if (options.window && keys_given) {
        error = "--window takes its keys from the keyboard, not from --keys or --keys-file";
        return false;
    }
    // script still holds the default here, and parsing it would put a space in options.keys that
    // the file didn't ask for.
    if (options.keys_file) return true;
    // A window run gets here too, with the default script, so its options.keys is filled from
    // "space".
    return set_key_script(script, options, error);
}
