// The page's address parameters and the log its run link is made from,
// checked against what demo_record makes of the same values.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "display/display.h"
#include "platform/web/web_run.h"
#include "tools/record_options.h"
#include "tools/scripted_backend.h"

namespace {

struct parameter_case {
    const char* name;
    page_parameters given;
    bool clock_taken;
    bool passes_taken;
    bool keys_taken;
    std::vector<std::string> problems;
};

const parameter_case parameter_cases[] = {
    {"none", {}, false, false, false, {}},
    {"all good", {"1573039", "0", "space 3:6", {}}, true, true, true, {}},
    {"clock not a number",
     {"abc", nullptr, nullptr, {}},
     false,
     false,
     false,
     {"clock takes a tick count from 0 to 1573039, not \"abc\": the demo runs on the real clock"}},
    {"clock negative",
     {"-5", nullptr, nullptr, {}},
     false,
     false,
     false,
     {"clock takes a tick count from 0 to 1573039, not \"-5\": the demo runs on the real clock"}},
    {"clock one past the day",
     {"1573040", nullptr, nullptr, {}},
     false,
     false,
     false,
     {"clock takes a tick count from 0 to 1573039, not \"1573040\": the demo runs on the real clock"}},
    {"clock empty",
     {"", nullptr, nullptr, {}},
     false,
     false,
     false,
     {"clock takes a tick count from 0 to 1573039, not \"\": the demo runs on the real clock"}},
    {"passes negative",
     {"1000", "-1", nullptr, {}},
     true,
     false,
     false,
     {"passes takes a whole number from 0 to 100000000, not \"-1\": the demo runs without stopping"}},
    {"passes too many",
     {nullptr, "100000001", nullptr, {}},
     false,
     false,
     false,
     {"passes takes a whole number from 0 to 100000000, not \"100000001\": the demo runs without stopping"}},
    {"keys unknown, control byte quoted",
     {nullptr, nullptr, "space 3:\x01", {}},
     false,
     false,
     false,
     {"keys: unknown key name \"\\x01\" for pass 3: the demo runs with no keys typed for it"}},
    {"both bad",
     {"x", "y", nullptr, {}},
     false,
     false,
     false,
     {"clock takes a tick count from 0 to 1573039, not \"x\": the demo runs on the real clock",
      "passes takes a whole number from 0 to 100000000, not \"y\": the demo runs without stopping"}},
};

TEST(WebPageParameters, TakenOrSaidAsTheRecorderSaysThem) {
    for (const parameter_case& c : parameter_cases) {
        std::vector<std::string> problems;
        const web_options options = read_page_parameters(c.given, problems);
        EXPECT_EQ(options.start_ticks.has_value(), c.clock_taken) << c.name;
        EXPECT_EQ(options.hold_at_wait.has_value(), c.passes_taken) << c.name;
        EXPECT_EQ(!options.keys.type_ahead.empty() || !options.keys.during_passes.empty(), c.keys_taken) << c.name;
        EXPECT_EQ(problems, c.problems) << c.name;
    }
}

// A NUL is part of the value, refused as the recorder refuses a control
// byte, and a long bad value is said once, cut, with its length.
TEST(WebPageParameters, ControlBytesAreRefusedAndLongValuesCut) {
    std::vector<std::string> problems;
    const std::string nul_clock("1000\0"
                                "5",
                                6);
    web_options options = read_page_parameters({{nul_clock.data(), nul_clock.size()}, {}, {}, {}}, problems);
    EXPECT_FALSE(options.start_ticks);
    EXPECT_EQ(problems, std::vector<std::string>{"clock takes a tick count from 0 to 1573039, not \"1000\\x005\": "
                                                 "the demo runs on the real clock"});

    const std::string nul_keys("space\0", 6);
    problems.clear();
    options = read_page_parameters({{}, {}, {nul_keys.data(), nul_keys.size()}, {}}, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("\\x00"), std::string::npos) << problems[0];

    for (const std::string& bad : {std::string(20000, 'q'), "space 1:" + std::string(20000, 'q'),
                                   std::string(20000, '9') + ":6", "space " + std::string(20000, '\x01')}) {
        problems.clear();
        options = read_page_parameters({bad.c_str(), bad.c_str(), bad.c_str(), {}}, problems);
        ASSERT_EQ(problems.size(), 3u);
        for (const std::string& line : problems) {
            EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
            EXPECT_NE(line.find(" bytes)"), std::string::npos) << line;
            EXPECT_EQ(line.find("\n"), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(options.keys.type_ahead.empty() && options.keys.during_passes.empty());
}

// A script as long as the recorder reads is taken; past that, one line.
TEST(WebPageParameters, KeysUpToTheRecordersLimit) {
    std::string script = "space";
    while (script.size() < 150 * 1024)
        script += " 12345:6";
    std::vector<std::string> problems;
    web_options options = read_page_parameters({{}, {}, script.c_str(), {}}, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_GT(options.keys.during_passes.size(), 18000u);

    const std::string too_long(longest_page_script + 1, ' ');
    options = read_page_parameters({{}, {}, too_long.c_str(), {}}, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "keys: the script runs past 64 MiB (67108865 bytes); that is no key script: the demo "
                           "runs with no keys typed for it");
}

// The link's compact run reads back as the run, whatever its keys; anything
// else is refused and said.
TEST(WebRunLink, CompactRunReadsBackExactly) {
    key_script keys;
    keys.type_ahead = {" ", "x"};
    keys.during_passes = {{0, "6"},        {0, "6"},  {3, std::string{'\0', 0x48}},  {17, "\x1b"},
                          {17, "\r"},      {40, "q"}, {41, std::string{'\0', 0x3b}}, {41, std::string(1, '\0')},
                          {100000000, "9"}};
    for (const auto& [clock, passes] : {std::pair{1573039, 100000000}, std::pair{-1, -1}, std::pair{0, 0}}) {
        const std::string text = encode_run(clock, passes, keys);
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        web_options options;
        ASSERT_TRUE(decode_run(text, options)) << text;
        EXPECT_EQ(options.start_ticks, clock < 0 ? std::nullopt : std::optional<int>(clock));
        EXPECT_EQ(options.hold_at_wait, passes < 0 ? std::nullopt : std::optional<int>(passes));
        EXPECT_EQ(format_key_script(options.keys), format_key_script(keys));

        std::vector<std::string> problems;
        options = read_page_parameters({"1", "2", "3", text.c_str()}, problems);
        EXPECT_TRUE(problems.empty());
        EXPECT_EQ(format_key_script(options.keys), format_key_script(keys));
    }
    for (const char* bad : {"", "A", "Ag", "AgAB=", "AgABAQ", "AQEBAQ~", "AYGBgIAQAA", "AQEBAPA"}) {
        web_options options;
        EXPECT_FALSE(decode_run(bad, options)) << bad;
    }
    std::vector<std::string> problems;
    read_page_parameters({{}, {}, {}, "AQ=="}, problems);
    EXPECT_EQ(problems, std::vector<std::string>{"run takes a run as the page's links write it, not \"AQ==\": the "
                                                 "demo runs on the real clock with no keys typed for it"});
}

// from continues a run on a fixed clock by hand: its keys before the pass,
// no hold, and the passes before it quick; anything else replays the run and
// says why.
TEST(WebRunLink, FromKeepsTheRunsKeysBeforeThePass) {
    key_script keys;
    keys.type_ahead = {" "};
    keys.during_passes = {{3, "6"}, {9, "8"}, {10, "2"}, {20, "\x1b"}};
    const std::string run = encode_run(1000, 50, keys);
    std::vector<std::string> problems;
    web_options options = read_page_parameters({{}, {}, {}, run.c_str(), "10"}, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(options.start_ticks, 1000);
    EXPECT_EQ(options.hold_at_wait, std::nullopt);
    EXPECT_EQ(options.quick_waits, 10);
    EXPECT_EQ(format_key_script(options.keys), "space 3:6 9:8");

    const std::string real_clock = encode_run(-1, 50, keys);
    for (const auto& [text, from] : {std::pair{run, "0"}, std::pair{run, "x"}, std::pair{real_clock, "10"}}) {
        problems.clear();
        options = read_page_parameters({{}, {}, {}, text.c_str(), from}, problems);
        ASSERT_EQ(problems.size(), 1u) << from;
        EXPECT_NE(problems[0].find("the run replays from its start"), std::string::npos) << problems[0];
        EXPECT_EQ(options.quick_waits, 0);
        EXPECT_EQ(options.hold_at_wait, 50);
        EXPECT_EQ(format_key_script(options.keys), format_key_script(keys));
    }
}

// Steady steering, a key held and repeating, costs at most 20 characters a
// second of the link: 18.2 passes and 10.9 keys a second.
TEST(WebRunLink, SteeringIsCompact) {
    key_script keys;
    keys.type_ahead = {" "};
    for (int i = 0; i < 1090; ++i)
        keys.during_passes.push_back({i * 182 / 109, i % 300 < 150 ? "6" : "8"});
    const std::string text = encode_run(123456, 1820, keys);
    EXPECT_LE(text.size(), 20u * 100) << text.size();
}

// The recorder's own words for the same values, so the page and the tool
// name the same ranges.
TEST(WebPageParameters, RangesAreTheRecorders) {
    record_options options;
    std::string error;
    EXPECT_FALSE(parse_record_options({"a", "--clock", "1573040"}, options, error));
    EXPECT_NE(error.find("--clock takes a tick count from 0 to 1573039"), std::string::npos) << error;
    EXPECT_FALSE(parse_record_options({"a", "--passes", "-1"}, options, error));
    EXPECT_NE(error.find("--passes takes a whole number from 0 to 100000000"), std::string::npos) << error;
}

class null_backend : public backend {
  public:
    void present(const display&) override {}
    void poll_events(display&) override {}
    int tick_count() override { return 0; }
    void wait_ticks(display&, int) override {}
};

// Plays the page's side of a run: keys reach the buffer through push_key
// and are logged if taken; the program's polls take them out.
struct played_run {
    null_backend b;
    display d{b};
    run_log log;
    void type(const std::string& key) {
        const int before = d.key_count;
        push_key(d, key);
        if (d.key_count != before) log.key_taken(key);
    }
};

TEST(WebRunLog, KeysBeforeTheFirstWaitReplayInPassZero) {
    played_run run;
    run.log.clock_read(1000);
    run.log.clock_read(2000); // only the seed's reading counts
    // The title page: an x, then two Spaces in one batch, the first ends it.
    run.type("x");
    EXPECT_EQ(poll_key(run.d), "x");
    run.type(" ");
    run.type(" ");
    EXPECT_EQ(poll_key(run.d), " ");
    // A 6 during the set-up, then the frame loop.
    run.type("6");
    run.log.wait_begins(run.d, 0);
    run.type(std::string{'\0', 0x4d});
    EXPECT_EQ(poll_key(run.d), " ");
    run.log.wait_begins(run.d, 1);
    run.log.wait_begins(run.d, 2);
    run.type("\x1b");
    EXPECT_EQ(run.log.clock(), 1000);
    EXPECT_EQ(run.log.script(), "space 0:space 0:6 0:right 2:esc");
}

// Keys the full buffer dropped are not in the script: the replay would drop
// them too, but a script without them is the run as the program saw it.
TEST(WebRunLog, KeysTheBufferDroppedAreLeftOut) {
    played_run run;
    run.type(" ");
    EXPECT_EQ(poll_key(run.d), " ");
    for (int i = 0; i < key_buffer_size; ++i)
        run.type("8");
    run.log.wait_begins(run.d, 0);
    run.type("2");
    std::string expected = "space";
    for (int i = 0; i < key_buffer_size; ++i)
        expected += " 0:8";
    EXPECT_EQ(run.log.script(), expected);
}

// The script replays on the headless backend with the buffer as the page
// had it: the same keys polled in the same passes.
TEST(WebRunLog, TheRecorderReadsTheKeysInTheSamePasses) {
    played_run run;
    run.type(" ");
    EXPECT_EQ(poll_key(run.d), " ");
    run.type("6");
    run.type("6");
    std::vector<std::string> page_polls;
    for (int pass = 0; pass < 4; ++pass) {
        run.log.wait_begins(run.d, pass);
        if (pass == 2) run.type("9");
        page_polls.push_back(poll_key(run.d));
    }

    std::string error;
    key_script script;
    ASSERT_TRUE(parse_key_script(run.log.script(), script, error)) << error;
    scripted_backend replay(0);
    replay.keys_during_passes = script.during_passes;
    display d(replay);
    for (const key_text& key : script.type_ahead)
        push_key(d, key);
    EXPECT_EQ(poll_key(d), " ");
    std::vector<std::string> replay_polls;
    for (int pass = 0; pass < 4; ++pass) {
        replay.pass = pass;
        wait_seconds(d, 0.03f);
        replay_polls.push_back(poll_key(d));
    }
    EXPECT_EQ(replay_polls, page_polls);
    EXPECT_EQ(page_polls, (std::vector<std::string>{"6", "6", "9", ""}));
}

} // namespace
