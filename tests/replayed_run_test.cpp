// A run replayed in memory: its GIF is demo_record's, byte for byte, and
// going back and forth through kept states gives the pictures a straight run
// gives.
#include "tools/replayed_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/record_options.h"
#include "tools/recorder.h"
#include "tools/run_gif.h"

namespace {

std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(RunGif, SameBytesAsTheRecorder) {
    const std::string path = (std::filesystem::temp_directory_path() / "run_gif_recorder.gif").string();
    const std::vector<std::vector<std::string>> cases = {
        {"a", "--clock", "1000", "--keys", "space 5:6 6:6 7:8 30:4", "--passes", "60"},
        {"b", "--clock", "1573039", "--keys", "space 3:6 20:9 40:4", "--passes", "80"},
        // Escape ends the run before its passes, and before --from.
        {"a", "--clock", "786432", "--keys", "space 10:9 25:esc", "--passes", "40"},
        {"b", "--clock", "0", "--keys", "space 10:esc", "--passes", "40", "--from", "20"},
        // Past the first kept state, from a pass on, at another size.
        {"a", "--clock", "5", "--keys", "space 5:6 300:8 600:2", "--passes", "700", "--from", "520", "--gif-size",
         "1280x960"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> full = args;
        full.insert(full.end(), {"--gif", path});
        record_options options;
        std::string error;
        ASSERT_TRUE(parse_record_options(full, options, error)) << error;
        const key_script keys = options.keys;
        ASSERT_EQ(record_run(options, nullptr), 0) << args[4];
        const std::vector<std::uint8_t> recorded = read_bytes(path);

        const auto run = replay_run(options.demo, *options.clock_ticks, keys, false);
        run_gif gif(*run, options.passes, options.from_pass, options.gif_frame.width, options.gif_frame.height);
        int slices = 0;
        while (!gif.make(7))
            ++slices;
        EXPECT_GT(slices, 0) << "made in slices";
        const std::vector<std::uint8_t>& made = gif.bytes();
        ASSERT_GT(recorded.size(), 1000u);
        EXPECT_EQ(made.size(), recorded.size()) << args[4];
        EXPECT_TRUE(made == recorded) << args[4];
    }
    std::filesystem::remove(path);
}

// Seeks back and forth across kept states give the pages a straight run
// gives, and a run that Escape ends has no picture past its end.
TEST(ReplayedRun, SeeksMatchAStraightRun) {
    key_script keys;
    keys.type_ahead = {" "};
    keys.during_passes = {{5, "6"}, {300, "8"}, {700, "3"}, {1200, "7"}, {1400, "\x1b"}};
    for (const char demo : {'a', 'b'}) {
        const auto straight = replay_run(demo, 1000, keys, false); // forward only, nothing kept
        const auto seeking = replay_run(demo, 1000, keys);
        std::vector<page> pictures;
        const std::vector<int> goals = {1300, 3, 1023, 1024, 511, 512, 1399, 0, 700};
        std::vector<int> sorted = goals;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::pair<int, page>> expected;
        for (const int pass : sorted) {
            const page* p = straight->pass_picture(pass);
            ASSERT_NE(p, nullptr) << pass;
            expected.push_back({pass, *p});
        }
        for (const int pass : goals) {
            const page* p = seeking->pass_picture(pass);
            ASSERT_NE(p, nullptr) << pass;
            const auto it = std::find_if(expected.begin(), expected.end(), [&](auto& e) { return e.first == pass; });
            EXPECT_TRUE(*p == it->second) << demo << " pass " << pass;
        }
        EXPECT_EQ(seeking->pass_picture(1400), nullptr) << "Escape ends pass 1400";
        EXPECT_TRUE(seeking->ended());
        EXPECT_NE(seeking->pass_picture(200), nullptr) << "and the run goes back from its end";
    }
}

// Prepared, a replay keeps a state within keep_every passes of every pass,
// and seeks from them give the straight run's pictures.
TEST(ReplayedRun, PrepareKeepsStatesToTheEnd) {
    key_script keys;
    keys.type_ahead = {" "};
    keys.during_passes = {{5, "6"}, {900, "8"}};
    const auto prepared = replay_run('a', 1000, keys);
    const int passes = 2000;
    int slices = 0;
    while (!prepared->prepare(passes, 100))
        ++slices;
    EXPECT_GE(slices, 14) << "at most 100 passes a slice";
    EXPECT_GE(prepared->passes_run(), passes - replayed_run::keep_every);
    for (const int pass : {1999, 1536, 1535, 700}) {
        // A fresh run that keeps nothing runs straight to the pass.
        const auto straight = replay_run('a', 1000, keys, false);
        EXPECT_TRUE(*prepared->pass_picture(pass) == *straight->pass_picture(pass)) << pass;
    }
}
