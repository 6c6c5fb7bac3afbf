// demo_record's key scripts and options.
#include <gtest/gtest.h>

#include "platform/keyboard/key_script.h"
#include "tools/record_options.h"

TEST(KeyScript, NamesAndPasses) {
    key_script keys;
    std::string error;
    // Items are parted by spaces, commas or several of these together. An item without a pass
    // number is typed ahead; one with a number before the colon waits for that pass.
    ASSERT_TRUE(parse_key_script("a space,5:6 6:up  2:esc 5:f10 ,3:+", keys, error)) << error;
    EXPECT_EQ(keys.type_ahead, (std::vector<key_text>{"a", " "}));
    // The loop below uses this size to index a list of five, so a wrong size has to end the test
    // here.
    ASSERT_EQ(keys.during_passes.size(), 5u);
    // Sorted by pass, keeping the script's order within a pass.
    const std::pair<int, std::string> expected[] = {
        {2, "\x1b"}, {3, "+"}, {5, "6"}, {5, std::string("\0\x44", 2)}, {6, std::string("\0\x48", 2)}};
    for (std::size_t i = 0; i < keys.during_passes.size(); ++i) {
        EXPECT_EQ(keys.during_passes[i].pass, expected[i].first);
        EXPECT_EQ(keys.during_passes[i].key, expected[i].second);
    }
    // `keys` still holds the script parsed above, so an empty result shows that parsing replaces
    // the old contents instead of adding to them.
    ASSERT_TRUE(parse_key_script("", keys, error));
    EXPECT_TRUE(keys.type_ahead.empty());

    // Among the refused are passes that aren't plain whole numbers (x, -1, 1e3), one too large for
    // a 32-bit int, items with nothing before or after the colon, and one with two colons.
    const char* bad[] = {"spice",          "x:6",  "-1:6", "5:",   "5:6:7",  ":",   "ab",  "1e3:6",
                         "999999999999:6", "\x01", "#256", "#0.0", "#0.256", "#-1", "#0.", "#x"};
    for (const char* script : bad)
        EXPECT_FALSE(parse_key_script(script, keys, error)) << script;
}

// Every key a keyboard can put in the buffer has a name that reads back as it,
// so a run played by hand can be written down as a script.
TEST(KeyScript, EveryKeyTextIsNamedAndReadsBack) {
    std::vector<std::string> texts;
    for (int c = 0; c < 256; ++c)
        texts.emplace_back(1, static_cast<char>(c));
    // Two-byte texts start with a zero byte. The second byte runs from 1, as a pair of zeros is no
    // key: the script above with #0.0 is refused.
    for (int c = 1; c < 256; ++c)
        texts.push_back(std::string{'\0', static_cast<char>(c)});
    key_script keys;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string name = key_name_for_text(texts[i]);
        ASSERT_FALSE(name.empty()) << i;
        EXPECT_EQ(key_text_for_name(name), texts[i]) << name;
        // Three keys share each pass, so the 511 texts fill passes 0 to 170 and the trip also
        // shows whether the order within a pass is kept.
        keys.during_passes.push_back({static_cast<int>(i / 3), texts[i]});
    }
    // Comma, colon and space are the script's own punctuation, so they survive only if they are
    // written by name. The length of 2 is given because a string made from a plain literal would
    // end at its leading zero byte.
    keys.type_ahead = {",", ":", " ", std::string("\0\x48", 2)};
    key_script read_back;
    std::string error;
    ASSERT_TRUE(parse_key_script(format_key_script(keys), read_back, error)) << error;
    EXPECT_EQ(read_back.type_ahead, keys.type_ahead);
    ASSERT_EQ(read_back.during_passes.size(), keys.during_passes.size());
    for (std::size_t i = 0; i < keys.during_passes.size(); ++i) {
        EXPECT_EQ(read_back.during_passes[i].pass, keys.during_passes[i].pass);
        EXPECT_EQ(read_back.during_passes[i].key, keys.during_passes[i].key);
    }
    EXPECT_EQ(key_name_for_text(""), "");
    EXPECT_EQ(key_name_for_text("ab"), "");
}

TEST(RecordOptions, AcceptedAndRefused) {
    record_options options;
    std::string error;
    ASSERT_TRUE(parse_record_options({"a", "--clock", "1000", "--passes=40", "--keys", "space 5:6", "--out", "d"},
                                     options, error))
        << error;
    EXPECT_EQ(options.demo, 'a');
    EXPECT_EQ(*options.clock_ticks, 1000);
    EXPECT_EQ(options.passes, 40);
    EXPECT_EQ(*options.out_dir, "d");
    // The same options object is used again without --clock, so the empty clock_ticks below shows
    // that the 1000 from the first parse does not linger.
    ASSERT_TRUE(parse_record_options({"b"}, options, error));
    EXPECT_EQ(options.keys.type_ahead, std::vector<key_text>{" "}) << "the default script is one Space";
    EXPECT_FALSE(options.clock_ticks);

    // A script needs a Space typed ahead: one that comes during pass 5 doesn't count, nor does one
    // typed after fifteen other keys. Passes count from 0, so with three passes the last one
    // --from can name is 2.
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"c"},
        {"a", "b"},
        {"a", "--speed", "2"},
        {"a", "--clock"},
        {"a", "--clock", "1573040"},
        {"a", "--clock", "-1"},
        {"a", "--passes", "ten"},
        {"a", "--passes", "100000001"},
        {"a", "--out", ""},
        {"a", "--keys", "a b"},
        {"a", "--keys", "5:space"},
        {"a", "--keys", "1 2 3 4 5 6 7 8 9 a b c d e f space"}, // the Space falls out of the full buffer
        {"a", "--keys", "space 3:nope"},
        {"a", "--from", "100"}, // past the default 100 passes
        {"a", "--passes", "3", "--from", "3"},
        {"a", "--window", "--passes", "3", "--from", "5"},
    };
    for (const auto& args : refused) {
        // Cleared each time, so that a message left by the case before can't pass for this one's.
        error.clear();
        EXPECT_FALSE(parse_record_options(args, options, error)) << testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(parse_record_options({"a", "--passes", "3", "--from", "2"}, options, error)) << error;

    // A bad item is said once, cut short: a message stays a line to read.
    EXPECT_FALSE(parse_record_options({"a", "--keys", "space 3:" + std::string(1 << 20, '\x01')}, options, error));
    // The item is 1 << 20 = 1048576 bytes long, so the message gives its size instead of its text.
    // The output on failure is cut to 300 characters for the same reason.
    EXPECT_LT(error.size(), 200u) << error.substr(0, 300);
    EXPECT_NE(error.find("(1048576 bytes) for pass 3"), std::string::npos) << error.substr(0, 300);
}

TEST(RecordOptions, WindowRangesSizesAndTrace) {
    record_options options;
    std::string error;
    ASSERT_TRUE(
        parse_record_options({"a", "--window", "--from", "30", "--gif-size=1280x960", "--trace", "-"}, options, error))
        << error;
    EXPECT_TRUE(options.window);
    EXPECT_FALSE(options.passes_given) << "a window run lasts until Escape unless --passes is given";
    EXPECT_EQ(options.from_pass, 30);
    EXPECT_EQ(options.gif_frame.width, 1280);
    EXPECT_EQ(options.gif_frame.height, 960);
    EXPECT_TRUE(options.trace_to_stdout);

    // Parsing the options just notes the file's name, here a dash; the caller reads the text and
    // hands it to set_key_script, which takes line breaks between items and applies the same rule
    // about the Space.
    ASSERT_TRUE(parse_record_options({"b", "--keys-file", "-"}, options, error)) << error;
    EXPECT_EQ(*options.keys_file, "-");
    EXPECT_TRUE(options.keys.type_ahead.empty()) << "the file's script is set once it is read";
    ASSERT_TRUE(set_key_script("space\n3:6\n", options, error)) << error;
    ASSERT_EQ(options.keys.during_passes.size(), 1u);
    EXPECT_FALSE(set_key_script("6 3:6", options, error)) << "no Space for the title page";

    // This also shows that the 1280 x 960 set by the first parse is gone.
    ASSERT_TRUE(parse_record_options({"a"}, options, error));
    EXPECT_EQ(options.gif_frame.width, 640) << "the default GIF is 640 x 480";

    // A window run takes no key script, in whichever order the options come, and --keys and
    // --keys-file exclude each other. Of the GIF sizes, 1280x1024 is 5:4, and 960x720 would need
    // one and a half columns for each of the page's 640, while 1280x960 gives each exactly two.
    const std::vector<std::vector<std::string>> refused = {
        {"a", "--window", "--keys", "space"},
        {"a", "--keys-file", "k", "--window"},
        {"a", "--keys", "space", "--keys-file", "k"},
        {"a", "--keys-file", ""},
        {"a", "--window=1"},
        {"a", "--from", "-1"},
        {"a", "--from", "100000001"},
        {"a", "--gif-size", "1280x1024"},
        {"a", "--gif-size", "960x720"}, // 4:3, but columns would repeat unevenly
        {"a", "--gif-size", "640X480"},
        {"a", "--trace", "trace.jsonl"},
    };
    for (const auto& args : refused) {
        error.clear();
        EXPECT_FALSE(parse_record_options(args, options, error)) << testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(parse_record_options({"a", "--passes", "3", "--from", "2"}, options, error)) << error;

    // A bad item is said once, cut short: a message stays a line to read.
    EXPECT_FALSE(parse_record_options({"a", "--keys", "space 3:" + std::string(1 << 20, '\x01')}, options, error));
    EXPECT_LT(error.size(), 200u) << error.substr(0, 300);
    EXPECT_NE(error.find("(1048576 bytes) for pass 3"), std::string::npos) << error.substr(0, 300);
}
