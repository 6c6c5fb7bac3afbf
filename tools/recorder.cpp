#include "tools/recorder.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/run.h"
#include "demo_a/demo_a.h"
#include "demo_b/demo_b.h"
#include "display/printable.h"
#include "tools/gif_file.h"
#include "tools/pass_invariants.h"
#include "tools/png_file.h"
#include "tools/recording_backend.h"
#include "tools/replay_line.h"
#include "tools/run_folder.h"
#include "tools/run_gif.h"
#include "tools/safe_file.h"
#include "tools/scripted_backend.h"

namespace {

volatile std::sig_atomic_t stop_signal = 0;

void note_signal(int number) {
    stop_signal = number;
}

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

bool write_text_file(const std::string& path, const std::string& text, std::string& error) {
    safe_file out;
    return out.open(path, error) && out.write(text.data(), text.size(), error) && out.commit(error);
}

std::string pass_picture_name(const std::string& dir, int pass) {
    char name[32];
    std::snprintf(name, sizeof name, "/pass-%05d.png", pass);
    return dir + name;
}

} // namespace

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

void ignore_broken_pipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

void report(const std::string& message) {
    std::string line = "demo_record: ";
    append_printable(line, message);
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

int record_run(record_options& options, backend* live) {
    std::string error;
    const bool window = live != nullptr;

    // The run's files go into a staging folder that takes the output
    // folder's place at the end; anything that fails before then leaves the
    // folder as it was.
    run_folder folder;
    if (options.out_dir && !folder.open(*options.out_dir, error)) {
        report(error);
        return status_bad_input;
    }
    if (options.out_dir && options.gif_path && folder.holds(*options.gif_path)) {
        report("--gif " + quoted_for_message(*options.gif_path) + " is in the output folder " + *options.out_dir +
               ", which holds the run's own files only; name a file outside it");
        return status_bad_input;
    }
    // The pictures are written and synced while the run goes on, each
    // synced after it has its name, and all of them before the folder takes
    // its place.
    sync_queue picture_syncs;
    picture_writer pictures(picture_syncs);
    gif_recorder gif;
    if (options.gif_path && !gif.open(*options.gif_path, error, options.gif_frame.width, options.gif_frame.height)) {
        report(error);
        return status_bad_input;
    }

    // Headless, time passes only in the waits; in the window it is the real
    // clock, moved to --clock if given.
    std::unique_ptr<scripted_backend> virtual_clock;
    backend* inner = live;
    if (!window) {
        virtual_clock =
            std::make_unique<scripted_backend>(options.clock_ticks ? *options.clock_ticks : local_tick_count());
        virtual_clock->keys_during_passes = std::move(options.keys.during_passes);
        inner = virtual_clock.get();
    }
    recording_backend platform(*inner, window ? options.clock_ticks : std::nullopt);
    std::unique_ptr<recorded_program> program;
    if (options.demo == 'b')
        program = std::make_unique<recorded<demo_b>>(platform);
    else
        program = std::make_unique<recorded<demo_a>>(platform);
    display& d = program->screen();
    if (!window) {
        for (const auto& key : options.keys.type_ahead)
            push_key(d, key);
        options.keys.type_ahead = {};
    }

    const std::string dir = folder.staging();
    // Messages name the files as they will stand, not in the staging folder.
    const auto named = [&](std::string message) {
        if (!options.out_dir) return message;
        for (std::size_t at = 0; (at = message.find(dir, at)) != std::string::npos; at += options.out_dir->size())
            message.replace(at, dir.size(), *options.out_dir);
        return message;
    };
    const bool whole_run = options.from_pass == 0;
    // The trace streams into a temporary file that takes its name at the end,
    // and to standard output when asked or when nothing else is written.
    const bool trace_to_stdout = options.trace_to_stdout || (!options.out_dir && !options.gif_path);
    const std::string trace_path = dir + "/trace.jsonl";
    safe_file trace_file;
    std::FILE* trace = nullptr;
    if (options.out_dir) {
        if (!trace_file.open(trace_path, error)) {
            report(named(error));
            return status_bad_input;
        }
        trace = trace_file.stream();
    }
    const std::string stdout_name = "the trace to standard output";
    auto fail = [&](const std::string& why, int status = status_bad_input) {
        report(named(why));
        trace_file.abandon();
        gif.abandon();
        pictures.abandon();
        folder.abandon();
        return status;
    };
    int passes_done = 0;
    bool gif_has_frames = false;
    bool in_frame_loop = false;
    std::string lost_display; // what the backend said when its display went away
    const auto add_frame = [&](const page& picture, double seconds) {
        gif_has_frames = true;
        return gif.add(picture, seconds, error);
    };
    try {
        program->start();
        if (options.out_dir && whole_run) {
            if (!write_text_file(dir + "/title.txt", platform.first_poll_text.value_or(""), error) ||
                !pictures.add(dir + "/title.png", platform.first_poll_picture, error) ||
                !pictures.add(dir + "/setup.png", d.pages[0], error))
                return fail(error);
        }
        if (options.gif_path && whole_run) {
            for (int blink = 0; blink < title_gif_frames; ++blink) {
                const page& title =
                    blink % 2 == 0 ? platform.first_poll_picture_with_cursor : platform.first_poll_picture;
                if (!add_frame(title, title_gif_seconds[blink % 2])) return fail(error);
            }
        }
        in_frame_loop = true;
        int ticks_after = platform.ticks_now();
        for (int pass = 0; pass < options.passes && !stop_signal; ++pass) {
            // The page the last pass showed stood on while its pictures were
            // written (in a window, a stop there counts too); on the virtual
            // clock no time passes outside waits.
            const int writing_ticks = (platform.ticks_now() - ticks_after + ticks_per_day) % ticks_per_day;
            if (options.gif_path && pass > options.from_pass && writing_ticks > 0 &&
                !add_frame(d.pages[d.visible_page], writing_ticks * seconds_per_tick))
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
            } catch (const display_lost& e) {
                // The same for a display that went away: the run ends with
                // the last whole pass.
                platform.drop_current_pass();
                lost_display = e.what();
                break;
            }
            // The page selected at the start of the pass stood on the screen
            // through its wait.
            ticks_after = platform.ticks_now();
            const int ticks = (ticks_after - ticks_before + ticks_per_day) % ticks_per_day;
            if (options.gif_path && pass >= options.from_pass &&
                !add_frame(d.pages[d.visible_page], ticks * seconds_per_tick))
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
                if (const std::string why = program->broken_invariant(); !why.empty())
                    return fail("pass " + std::to_string(pass) + ": " + why, status_failed);
            }
            if (options.out_dir && pass >= options.from_pass &&
                !pictures.add(pass_picture_name(dir, pass), d.pages[d.active_page], error))
                return fail(error);
        }
    } catch (const program_ended&) {
        // Escape cannot end the title page or the set-up, but the window's
        // close button can: there is no run to record.
        if (window) {
            trace_file.abandon();
            gif.abandon();
            pictures.abandon();
            folder.abandon();
            report("the window closed before the animation began; nothing recorded");
            return status_ok;
        }
    } catch (const display_lost& e) {
        if (!in_frame_loop) {
            trace_file.abandon();
            gif.abandon();
            pictures.abandon();
            folder.abandon();
            report(std::string("the display went away before the animation began (") + e.what() +
                   "); nothing recorded");
            return status_failed;
        }
        lost_display = e.what();
    } catch (const std::exception& e) {
        return fail(std::string("the program stopped: ") + e.what(), status_failed);
    }
    // A run that ended before --from has no frame of its own for the GIF:
    // it gets the last picture shown, so the file is one a reader takes.
    const bool ended_before_from = passes_done <= options.from_pass && options.from_pass > 0;
    if (options.gif_path && !gif_has_frames && !add_frame(d.pages[d.visible_page], seconds_per_tick))
        return fail(error);
    // A signalled run, or one whose display went away, ends here too: what
    // was recorded is whole and keeps its names, and the status says the run
    // was cut short.
    if (options.gif_path && !gif.close(error)) return fail(error);
    if (options.out_dir && !trace_file.commit(error)) return fail(error);
    if (trace_to_stdout && std::fflush(stdout) != 0)
        return fail("cannot write " + stdout_name + ": " + std::strerror(errno));
    int status = status_ok;
    std::string replay_problem;
    std::string replay;
    if (window) {
        // The headless recorder's command line for this run: the tick count
        // the program read for its seed (headless, the clock stands still
        // until the first wait), the keys by the pass they reached the
        // buffer in, and the passes that ran.
        const key_script keys = platform.keys_seen();
        if (platform.keys_lost())
            replay_problem = "the window took keys back out of the keyboard buffer; the run cannot be replayed";
        for (const scripted_key& k : keys.during_passes)
            if (replay_problem.empty() && key_name_for_text(k.key).empty())
                replay_problem = "a key with no name in the key scripts reached the buffer in pass " +
                                 std::to_string(k.pass) + "; the run cannot be replayed";
        if (replay_problem.empty()) {
            const std::string script = format_key_script(keys);
            const int clock = platform.clock_read().value_or(0);
            replay = replay_command(options.demo, clock, script, passes_done) + "\n";
            if (options.out_dir && script.size() > longest_keys_argument) {
                // Named from the root, so the line runs from any folder.
                const std::string keys_path = folder.absolute_path() + "/replay-keys.txt";
                if (!write_text_file(dir + "/replay-keys.txt", script + "\n", error)) return fail(error);
                replay = replay_command(options.demo, clock, script, passes_done, keys_path) + "\n";
            }
            if (options.out_dir && !write_text_file(dir + "/replay.txt", replay, error)) return fail(error);
        }
    }
    if (options.out_dir) {
        if (!pictures.wait(error) || !picture_syncs.wait(error) || !folder.commit(error)) return fail(error);
        if (!folder.leftover().empty()) report(folder.leftover());
    }
    if (!replay.empty()) std::fputs(replay.c_str(), stderr);
    if (!replay_problem.empty()) {
        report(replay_problem);
        status = status_failed;
    }
    if (!lost_display.empty()) {
        report("the display went away (" + lost_display + ") after " + std::to_string(passes_done) +
               " passes; the files written are whole");
        return status_failed;
    }
    if (stop_signal) {
        const int number = stop_signal;
        const char* name = number == SIGINT ? "SIGINT" : number == SIGTERM ? "SIGTERM" : "SIGHUP";
        report(std::string("stopped by ") + name + " after " + std::to_string(passes_done) +
               " passes; the files written are whole");
        return status_signalled_base + number;
    }
    if (status == status_ok && ended_before_from)
        report("the run ended after " + std::to_string(passes_done) + " passes, before --from " +
               std::to_string(options.from_pass) +
               (options.gif_path ? "; the GIF holds its last picture only" : "; no pass has a picture"));
    return status;
}
