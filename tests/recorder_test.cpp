#include "tools/recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_backend.h"

namespace {

namespace fs = std::filesystem;

// A window played by hand whose display goes away: Space on the title page,
// a key now and then, and display_lost from the wait numbered lost_at (0: from
// the title page's first poll).
class vanishing_window : public test_backend {
  public:
    explicit vanishing_window(int lost_at) : lost_at_(lost_at) {}
    void poll_events(display& d) override {
        if (lost_at_ == 0) throw display_lost("X display :42");
        if (!typed_) push_key(d, " ");
        typed_ = true;
    }
    void wait_ticks(display& d, int n) override {
        if (++waits_ == lost_at_) throw display_lost("X display :42");
        if (waits_ % 7 == 0) push_key(d, "6");
        test_backend::wait_ticks(d, n);
    }

  private:
    int lost_at_;
    int waits_ = 0;
    bool typed_ = false;
};

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The words of a shell line as the replay line writes them: blanks between
// words, single quotes around any that need them.
std::vector<std::string> shell_words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '\'') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\n')) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

struct scratch_folder {
    fs::path path;
    scratch_folder() {
        std::string name = (fs::temp_directory_path() / "recorder_test.XXXXXX").string();
        path = mkdtemp(name.data());
    }
    ~scratch_folder() { fs::remove_all(path); }
};

int record_window(const std::string& out, int lost_at, std::string& said) {
    record_options options;
    std::string error;
    EXPECT_TRUE(parse_record_options({"a", "--window", "--clock", "1000", "--out", out}, options, error)) << error;
    options.passes = max_passes;
    vanishing_window window(lost_at);
    testing::internal::CaptureStderr();
    const int status = record_run(options, &window);
    said = testing::internal::GetCapturedStderr();
    return status;
}

} // namespace

// The display going away mid-run ends the run at its last whole pass: every
// file of those passes is written, with the line that replays them, and the
// status says the run did not end as asked.
TEST(Recorder, ALostDisplayKeepsTheWholePassesAndTheirReplay) {
    scratch_folder scratch;
    const std::string out = (scratch.path / "run").string();
    std::string said;
    EXPECT_EQ(record_window(out, 40, said), status_failed);
    EXPECT_NE(said.find("demo_record: the display went away (X display :42)"), std::string::npos) << said;

    const std::string trace = read_text(out + "/trace.jsonl");
    const auto passes = std::count(trace.begin(), trace.end(), '\n');
    ASSERT_GT(passes, 10) << "the display went at the 40th wait";
    EXPECT_TRUE(fs::exists(out + "/title.png") && fs::exists(out + "/setup.png"));
    for (int pass = 0; pass <= passes; ++pass) {
        char name[32];
        std::snprintf(name, sizeof name, "/pass-%05d.png", pass);
        EXPECT_EQ(fs::exists(out + name), pass < passes) << name;
    }
    const std::string replay = read_text(out + "/replay.txt");
    EXPECT_NE(said.find(replay), std::string::npos) << "the replay line is said too";
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path), fs::directory_iterator()), 1)
        << "nothing but the folder is left beside it";

    // The replay line gives the same trace headless.
    std::vector<std::string> words = shell_words(replay);
    ASSERT_GT(words.size(), 1u);
    words.erase(words.begin());
    words.insert(words.end(), {"--out", (scratch.path / "replayed").string()});
    record_options options;
    std::string error;
    ASSERT_TRUE(parse_record_options(words, options, error)) << error;
    EXPECT_EQ(record_run(options, nullptr), status_ok);
    EXPECT_EQ(read_text(scratch.path / "replayed" / "trace.jsonl"), trace);
}

// Before the frame loop there is no run: nothing is written, and a folder
// of an earlier run stays as it was.
TEST(Recorder, ADisplayLostOnTheTitlePageLeavesTheEarlierRun) {
    scratch_folder scratch;
    const std::string out = (scratch.path / "run").string();
    std::string said;
    ASSERT_EQ(record_window(out, 60, said), status_failed);
    const std::string earlier = read_text(out + "/trace.jsonl");
    ASSERT_FALSE(earlier.empty());

    EXPECT_EQ(record_window(out, 0, said), status_failed);
    EXPECT_NE(said.find("X display :42"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(read_text(out + "/trace.jsonl"), earlier);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path), fs::directory_iterator()), 1);
}
