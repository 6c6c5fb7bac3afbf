// Runs a demo's own code, headless on a virtual clock or played by hand in the
// window, and records what it draws: the title page, the set-up page, each
// pass's picture and a state trace, and for a window run the line that
// replays it.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl2/sdl2_backend.h"
#include "tools/record_options.h"
#include "tools/recorder.h"

namespace {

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
    // A file's length is known: its text takes that room and no more.
    if (S_ISREG(info.st_mode) && info.st_size > 0)
        text.reserve(std::min<std::size_t>(std::size_t(info.st_size), longest_script) + 1);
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

} // namespace

int main(int argc, char** argv) {
    // A closed pipe is a failed write like any other.
    ignore_broken_pipes();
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
    // Signals then end the run as they end the demos, through the window;
    // headless, the handlers come before any file too.
    std::unique_ptr<sdl2_backend> window;
    if (options.window) {
        window = std::make_unique<sdl2_backend>(options.demo == 'b' ? "demo_b" : "demo_a");
        if (!window->open(error)) {
            report(error);
            return status_failed;
        }
    } else {
        catch_stop_signals();
    }
    return record_run(options, window.get());
}
