// Runs a demo's own code, headless on a virtual clock or played by hand in the
// window, and records what it draws: the title page, the set-up page, each
// pass's picture and a state trace, and for a window run the line that
// replays it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "common/run.h"
#include "demo_a/demo_a.h"
#include "demo_b/demo_b.h"
#include "display/printable.h"
#include "platform/sdl2/sdl2_backend.h"
#include "tools/gif_file.h"
#include "tools/pass_invariants.h"
#include "tools/png_file.h"
#include "tools/record_options.h"
#include "tools/recording_backend.h"
#include "tools/replay_line.h"
#include "tools/safe_file.h"
#include "tools/scripted_backend.h"

namespace {

constexpr int status_ok = 0;
constexpr int status_failed = 1;
constexpr int status_bad_input = 2;
// A run cut short by a signal ends with 128 + the signal's number.
constexpr int status_signalled_base = 128;

volatile std::sig_atomic_t stop_signal = 0;

void note_signal(int number) {
    stop_signal = number;
}

// SIGINT, SIGTERM and SIGHUP end the run at the next pass boundary, where
// every file is whole. A signal ignored on entry (nohup) stays ignored.
void catch_stop_signals() {
    struct sigaction action {};
    action.sa_handler = note_signal;
    action.sa_flags = SA_RESTART; // a write into a slow pipe finishes; the loop stops after it
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(number, &action, nullptr);
    }
}

// How long a GIF shows the title page, with the cursor blinking: eight
// frames of 27 hundredths, 2.16 s, as the GIF has always had them. The screen
// blinks twice as fast (cursor_blink_ms).
constexpr int title_blinks = 4;
constexpr double cursor_blink_seconds = 0.27;

void append_number(std::string& line, const char* name, float value) {
    line += ",\"";
    line += name;
    line += "\":";
    line += std::to_string(static_cast<long long>(value));
}

void append_text(std::string& line, const char* name, const std::string& text) {
    line += ",\"";
    line += name;
    line += "\":\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            line += '\\';
            line += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            line += escaped;
        } else {
            line += static_cast<char>(c);
        }
    }
    line += '"';
}

// The fields both programs trace, in this order.
template <class Program> void append_shared_state(std::string& line, const Program& p) {
    append_number(line, "page", p.page);
    append_text(line, "key", p.key);
    append_number(line, "sprite_x", p.sprite_x);
    append_number(line, "sprite_y", p.sprite_y);
    append_number(line, "band_left", p.band.band_left);
    append_number(line, "band_right", p.band.band_right);
    append_number(line, "band_step", p.band.band_step);
    append_number(line, "stripe_start", p.band.stripe_start);
}

// The fields only demo_b traces.
void append_own_state(std::string&, const demo_a&) {}
void append_own_state(std::string& line, const demo_b& p) {
    append_text(line, "held_key", p.held_key);
    append_number(line, "shown_frame", p.shown_frame);
    append_number(line, "last_frame", p.last_frame);
    append_number(line, "step_phase", p.step_phase);
}

// A demo as the recorder drives it: start-up, one pass at a time, and the
// state the trace shows after a pass.
class recorded_program {
  public:
    virtual ~recorded_program() = default;
    virtual display& screen() = 0;
    virtual void start() = 0;
    virtual void run_pass() = 0;
    virtual void append_state(std::string& line) const = 0;
    virtual std::string broken_invariant() const = 0;
};

template <class Program> class recorded : public recorded_program {
  public:
    explicit recorded(backend& platform) : session_(platform) {}
    display& screen() override { return session_.screen; }
    void start() override { start_demo(session_.program); }
    void run_pass() override { ::run_pass(session_.program); }
    std::string broken_invariant() const override { return ::broken_invariant(session_.program); }
    void append_state(std::string& line) const override {
        append_shared_state(line, session_.program);
        append_own_state(line, session_.program);
    }

  private:
    program_session<Program> session_;
};

// Makes the folder if it is missing, takes it for this run alone (the lock
// lasts as long as the descriptor in lock_fd) and proves it takes files.
bool prepare_out_dir(const std::string& dir, int& lock_fd, std::string& error) {
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        error = "cannot make the output folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "the output folder " + dir + " is not a folder";
        return false;
    }
    lock_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_fd < 0) {
        error = "cannot open the output folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    if (flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? "the output folder " + dir + " is in use by another demo_record"
                                     : "cannot lock the output folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    safe_file probe;
    return probe.open(dir + "/title.txt", error);
}

bool write_text_file(const std::string& path, const std::string& text, std::string& error) {
    safe_file out;
    return out.open(path, error) && out.write(text.data(), text.size(), error) && out.commit(error);
}

// One line on standard error, every byte outside printable ASCII escaped so
// that names from the command line can neither break it nor reach the
// terminal.
void report(const std::string& message) {
    std::string line = "demo_record: ";
    append_printable(line, message);
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

// Reads a whole file, or standard input for "-".
bool read_all(const std::string& path, std::string& text, std::string& error) {
    const std::string name = path == "-" ? std::string("standard input") : path;
    std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read the keys from " + name + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fileno(f), &info) == 0 && S_ISDIR(info.st_mode)) {
        if (f != stdin) std::fclose(f);
        error = "cannot read the keys from " + name + ": it is a folder";
        return false;
    }
    // No script of max_passes passes comes near this; an endless source
    // (/dev/zero) is refused rather than read until memory runs out.
    constexpr std::size_t longest_script = std::size_t(64) << 20;
    char buffer[65536];
    std::size_t got = 0;
    while (text.size() <= longest_script && (got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, got);
    const bool ok = !std::ferror(f) && text.size() <= longest_script;
    if (f != stdin) std::fclose(f);
    if (!ok)
        error = text.size() > longest_script ? "the keys in " + name + " run past 64 MiB; that is no key script"
                                             : "cannot read the keys from " + name;
    return ok;
}

std::string pass_picture_name(const std::string& dir, int pass) {
    char name[32];
    std::snprintf(name, sizeof name, "/pass-%05d.png", pass);
    return dir + name;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    record_options options;
    std::string error;
    if (!parse_record_options(args, options, error)) {
        report(error);
        return status_bad_input;
    }
    if (options.help) {
        std::fputs(record_usage, stdout);
        return status_ok;
    }
    if (options.version) {
        std::printf("demo_record %s\n", DEMO_VERSION);
        return status_ok;
    }
    if (options.keys_file) {
        std::string script;
        if (!read_all(*options.keys_file, script, error) || !set_key_script(script, options, error)) {
            report(error);
            return status_bad_input;
        }
    }
    // A run played by hand lasts until Escape unless told otherwise.
    if (options.window && !options.passes_given) options.passes = max_passes;

    // The window before any file: without a display nothing is written.
    // Signals then end the run as they end the demos, through the window.
    std::unique_ptr<sdl2_backend> window;
    if (options.window) {
        window = std::make_unique<sdl2_backend>(options.demo == 'b' ? "demo_b" : "demo_a");
        if (!window->open(error)) {
            report(error);
            return status_failed;
        }
    }
    // The GIF first: a refused one leaves no output folder behind, and a
    // refused folder drops the GIF's temporary file with the recorder.
    gif_recorder gif;
    if (options.gif_path && !gif.open(*options.gif_path, error, options.gif_frame.width, options.gif_frame.height)) {
        report(error);
        return status_bad_input;
    }
    int out_lock = -1; // held until exit
    if (options.out_dir && !prepare_out_dir(*options.out_dir, out_lock, error)) {
        report(error);
        return status_bad_input;
    }
    if (!window) catch_stop_signals();

    // Headless, time passes only in the waits; in the window it is the real
    // clock, moved to --clock if given.
    std::unique_ptr<scripted_backend> virtual_clock;
    backend* inner = window.get();
    if (!window) {
        virtual_clock =
            std::make_unique<scripted_backend>(options.clock_ticks ? *options.clock_ticks : local_tick_count());
        virtual_clock->keys_during_passes = options.keys.during_passes;
        inner = virtual_clock.get();
    }
    recording_backend platform(*inner, window ? options.clock_ticks : std::nullopt);
    std::unique_ptr<recorded_program> program;
    if (options.demo == 'b')
        program = std::make_unique<recorded<demo_b>>(platform);
    else
        program = std::make_unique<recorded<demo_a>>(platform);
    display& d = program->screen();
    if (!window)
        for (const std::string& key : options.keys.type_ahead)
            push_key(d, key);

    const std::string dir = options.out_dir.value_or("");
    const bool whole_run = options.from_pass == 0;
    // The trace streams into a temporary file that takes its name at the end,
    // and to standard output when asked or when nothing else is written.
    const bool trace_to_stdout = options.trace_to_stdout || (!options.out_dir && !options.gif_path);
    const std::string trace_path = dir + "/trace.jsonl";
    safe_file trace_file;
    std::FILE* trace = nullptr;
    if (options.out_dir) {
        if (!trace_file.open(trace_path, error)) {
            report(error);
            return status_bad_input;
        }
        trace = trace_file.stream();
    }
    const std::string stdout_name = "the trace to standard output";
    auto fail = [&](const std::string& why) {
        report(why);
        trace_file.abandon();
        gif.abandon();
        return status_bad_input;
    };
    int passes_done = 0;
    try {
        program->start();
        if (options.out_dir && whole_run) {
            if (!write_text_file(dir + "/title.txt", platform.first_poll_text.value_or(""), error) ||
                !write_page_png(dir + "/title.png", platform.first_poll_picture, error) ||
                !write_page_png(dir + "/setup.png", d.pages[0], error))
                return fail(error);
        }
        if (options.gif_path && whole_run) {
            for (int blink = 0; blink < 2 * title_blinks; ++blink) {
                const page& title =
                    blink % 2 == 0 ? platform.first_poll_picture_with_cursor : platform.first_poll_picture;
                if (!gif.add(title, cursor_blink_seconds, error)) return fail(error);
            }
        }
        int ticks_after = platform.ticks_now();
        for (int pass = 0; pass < options.passes && !stop_signal; ++pass) {
            // The page the last pass showed stood on while its pictures were
            // written (in a window, a stop there counts too); on the virtual
            // clock no time passes outside waits.
            const int writing_ticks = (platform.ticks_now() - ticks_after + ticks_per_day) % ticks_per_day;
            if (options.gif_path && pass > options.from_pass && writing_ticks > 0 &&
                !gif.add(d.pages[d.visible_page], writing_ticks * seconds_per_tick, error))
                return fail(error);
            platform.begin_pass(d, pass);
            if (virtual_clock) virtual_clock->pass = pass;
            std::string line = "{\"pass\":" + std::to_string(pass);
            bool ended = false;
            const int ticks_before = platform.ticks_now();
            try {
                program->run_pass();
            } catch (const program_ended&) {
                // Closed or signalled in the window: the pass did not run to
                // its end, so it is neither traced nor replayed.
                if (platform.ended_by_platform()) {
                    platform.drop_current_pass();
                    break;
                }
                ended = true;
            }
            // The page selected at the start of the pass stood on the screen
            // through its wait.
            ticks_after = platform.ticks_now();
            const int ticks = (ticks_after - ticks_before + ticks_per_day) % ticks_per_day;
            if (options.gif_path && pass >= options.from_pass &&
                !gif.add(d.pages[d.visible_page], ticks * seconds_per_tick, error))
                return fail(error);
            program->append_state(line);
            line += ended ? ",\"ended\":true}\n" : "}\n";
            if (trace && std::fputs(line.c_str(), trace) < 0)
                return fail("cannot write " + trace_path + ": " + std::strerror(errno));
            if (trace_to_stdout && std::fputs(line.c_str(), stdout) < 0)
                return fail("cannot write " + stdout_name + ": " + std::strerror(errno));
            passes_done = pass + 1;
            if (ended) break;
            if (options.check) {
                if (const std::string why = program->broken_invariant(); !why.empty()) {
                    fail("pass " + std::to_string(pass) + ": " + why);
                    return status_failed;
                }
            }
            if (options.out_dir && pass >= options.from_pass &&
                !write_page_png(pass_picture_name(dir, pass), d.pages[d.active_page], error))
                return fail(error);
        }
    } catch (const program_ended&) {
        // Escape cannot end the title page or the set-up, but the window's
        // close button can: there is no run to record.
        if (window) {
            trace_file.abandon();
            gif.abandon();
            report("the window closed before the animation began; nothing recorded");
            return status_ok;
        }
    } catch (const std::exception& e) {
        fail(std::string("the program stopped: ") + e.what());
        return status_failed;
    }
    // A signalled run ends here too: what was recorded is whole and keeps its
    // names, and the status says the run was cut short.
    if (options.gif_path && !gif.close(error)) return fail(error);
    // The pictures were committed unsynced: one sync of the file system
    // makes them all durable before the trace, the run's last file, is.
    if (options.out_dir && !sync_file_system(dir, error)) return fail(error);
    if (options.out_dir && !trace_file.commit(error)) return fail(error);
    if (trace_to_stdout && std::fflush(stdout) != 0)
        return fail("cannot write " + stdout_name + ": " + std::strerror(errno));
    if (window) {
        // The headless recorder's command line for this run: the tick count
        // the program read for its seed (headless, the clock stands still
        // until the first wait), the keys by the pass they reached the
        // buffer in, and the passes that ran.
        const key_script keys = platform.keys_seen();
        if (platform.keys_lost()) {
            report("the window took keys back out of the keyboard buffer; the run cannot be replayed");
            return status_failed;
        }
        for (const scripted_key& k : keys.during_passes)
            if (key_name_for_text(k.key).empty()) {
                report("a key with no name in the key scripts reached the buffer in pass " + std::to_string(k.pass) +
                       "; the run cannot be replayed");
                return status_failed;
            }
        const std::string script = format_key_script(keys);
        const int clock = platform.clock_read().value_or(0);
        std::string replay = replay_command(options.demo, clock, script, passes_done) + "\n";
        if (options.out_dir && script.size() > longest_keys_argument) {
            // Named from the root, so the line runs from any folder.
            char* absolute = realpath(dir.c_str(), nullptr);
            const std::string keys_path = std::string(absolute ? absolute : dir.c_str()) + "/replay-keys.txt";
            std::free(absolute);
            if (!write_text_file(keys_path, script + "\n", error)) return fail(error);
            replay = replay_command(options.demo, clock, script, passes_done, keys_path) + "\n";
        }
        if (options.out_dir && !write_text_file(dir + "/replay.txt", replay, error)) return fail(error);
        std::fputs(replay.c_str(), stderr);
    }
    if (stop_signal) {
        const int number = stop_signal;
        const char* name = number == SIGINT ? "SIGINT" : number == SIGTERM ? "SIGTERM" : "SIGHUP";
        report(std::string("stopped by ") + name + " after " + std::to_string(passes_done) +
               " passes; the files written are whole");
        return status_signalled_base + number;
    }
    return status_ok;
}
