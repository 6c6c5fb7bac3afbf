// demo_record's command line over arbitrary arguments (the fuzzer's bytes
// split at NUL, as argv holds them): accepted options are in range and can
// run, refused ones give a one-line reason.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tools/record_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    if (size == 0) args.clear();

    record_options options;
    std::string error;
    if (!parse_record_options(args, options, error)) {
        FUZZ_CHECK(is_one_clear_line(error));
        return 0;
    }
    if (options.help || options.version) return 0;
    FUZZ_CHECK(options.demo == 'a' || options.demo == 'b');
    FUZZ_CHECK(options.passes >= 0 && options.passes <= max_passes);
    FUZZ_CHECK(!options.clock_ticks || (*options.clock_ticks >= 0 && *options.clock_ticks < ticks_per_day));
    FUZZ_CHECK(!options.out_dir || !options.out_dir->empty());
    FUZZ_CHECK(!options.gif_path || !options.gif_path->empty());
    FUZZ_CHECK(!options.keys_file || !options.keys_file->empty());
    FUZZ_CHECK(options.from_pass >= 0 && options.from_pass <= max_passes);
    FUZZ_CHECK(options.gif_frame.width % page_width == 0 &&
               options.gif_frame.width * 3 == options.gif_frame.height * 4);
    // --keys-file's script is checked once it is read.
    if (options.keys_file) return 0;
    // The title page must get its Space from the keys the buffer keeps.
    const auto& ahead = options.keys.type_ahead;
    const auto kept = ahead.begin() + std::min<std::ptrdiff_t>(ahead.size(), key_buffer_size);
    FUZZ_CHECK(std::find(ahead.begin(), kept, " ") != kept);
    return 0;
}
