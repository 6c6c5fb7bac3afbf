// The programs' data texts and their reader.
#include <gtest/gtest.h>

#include "common/stripe_data.h"
#include "demo_a/demo_a.h"
#include "demo_b/demo_b.h"

TEST(StripeData, BothTextsFillThePatternInRunsOfEight) {
    const struct {
        std::string_view text;
        float first, second;
        std::size_t length;
    } programs[] = {{demo_a_data_text, 14, 6, 1600}, {demo_b_data_text, 1, 9, 1280}};
    for (const auto& p : programs) {
        data_reader reader{p.text};
        // Starts at all zeros, a value neither text uses as a colour, so an entry the fill skips
        // fails the comparison below.
        stripe_pattern pattern{};
        fill_stripe_pattern(pattern, reader);
        // Each run of eight entries takes one colour and the next run the other: i = 7 gives 7 / 8
        // = 0, even, so first; i = 8 gives 1, odd, so second. Both rows k carry the same runs.
        for (int i = 0; i < stripe_count; ++i)
            for (int k = 0; k < 2; ++k)
                ASSERT_EQ(pattern[k][i], (i / 8) % 2 == 0 ? p.first : p.second) << k << "," << i;
        EXPECT_EQ(reader.position, p.length) << "the reader stops on the end byte";
        EXPECT_EQ(p.text[reader.position], '\x1a');
        EXPECT_THROW(read_data(reader), data_error);
        EXPECT_EQ(std::count(p.text.begin(), p.text.end(), '\r'), 12);
    }
}

TEST(StripeData, ItemsStraddleTheStatementEnds) {
    // Items 115 and 116 stand either side of the end of statement 2.
    data_reader reader{demo_a_data_text};
    // Counting from 0, these reads take items 0 to 114 and leave the reader at item 115. A read
    // also consumes the separator after its item, so position - 1 is that separator.
    for (int n = 0; n < 115; ++n)
        read_data(reader);
    EXPECT_EQ(demo_a_data_text[reader.position - 1], ',');
    EXPECT_EQ(read_data(reader), 6.0f);
    EXPECT_EQ(demo_a_data_text[reader.position - 1], '\r');
    EXPECT_EQ(read_data(reader), 6.0f);

    stripe_pattern pattern{};
    data_reader again{demo_a_data_text};
    fill_stripe_pattern(pattern, again);
    // Items fill both rows of a column before the next column: item 115 lands at row 115 % 2 = 1,
    // column 115 / 2 = 57, and item 116 at row 0, column 58.
    EXPECT_EQ(pattern[1][57], 6.0f);
    EXPECT_EQ(pattern[0][58], 6.0f);
    EXPECT_EQ(pattern[0][7], 14.0f);
    EXPECT_EQ(pattern[0][8], 6.0f);
}

TEST(StripeData, ItemForms) {
    data_reader reader{" \t12 ,,7\r \x1a"};
    EXPECT_EQ(read_data(reader), 12.0f) << "leading blanks and tabs skipped, trailing blanks dropped";
    EXPECT_EQ(read_data(reader), 0.0f) << "an empty item reads as 0";
    EXPECT_EQ(read_data(reader), 7.0f);
    EXPECT_THROW(read_data(reader), data_error) << "blanks before the end byte, then the end";

    // Each text ends in a separator, so the throw comes from the item itself: a trailing letter, a
    // sign, a fraction, a blank between digits, a byte that is no digit.
    const std::string_view not_numbers[] = {"1x,", "-3,", "4.5,", "1 2,", "\xff\r"};
    for (std::string_view text : not_numbers) {
        data_reader bad{text};
        EXPECT_THROW(read_data(bad), data_error) << text;
    }
    data_reader empty{""};
    EXPECT_THROW(read_data(empty), data_error) << "a text without even an end byte has no item";
}
