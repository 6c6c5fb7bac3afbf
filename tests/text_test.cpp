// The text screen: cursor movement, tabs, wrapping and scrolling.
#include <gtest/gtest.h>

#include "tests/test_backend.h"

namespace {

std::string row_text(const display& d, int row) {
    // Rows count from 1 while the cells lie row after row from index 0, so row 24 starts at 23 *
    // text_columns. The explicit length matters, as no terminator parts one row from the next.
    return std::string(&d.text.cells[(row - 1) * text_columns], text_columns);
}

struct text_screen {
    // Must stay declared before the display, which is constructed from it.
    test_backend platform;
    display d{platform};
};

} // namespace

TEST(TextScreen, PrintTabAndNewline) {
    text_screen s;
    print_tab(s.d, 32);
    EXPECT_EQ(s.d.text.cursor_column, 32);
    print_text(s.d, "abc");
    // The cursor stands in column 35 after the three letters, so column 10 lies behind it.
    print_tab(s.d, 10); // past column 10: a new row first
    EXPECT_EQ(s.d.text.cursor_row, 2);
    EXPECT_EQ(s.d.text.cursor_column, 10);
    EXPECT_EQ(row_text(s.d, 1).substr(31, 3), "abc");
    print_tab(s.d, 10); // already there: nothing moves
    EXPECT_EQ(s.d.text.cursor_column, 10);
    print_newline(s.d);
    EXPECT_EQ(s.d.text.cursor_row, 3);
    EXPECT_EQ(s.d.text.cursor_column, 1);
}

TEST(TextScreen, WrapsAtColumn80AndScrollsOnlyFromRow25) {
    text_screen s;
    // Two cells are left on row 24: x takes column 79, y takes column 80, and z wraps to row 25.
    // Nothing scrolls, since that row is still free.
    set_text_cursor(s.d, 24, 79);
    print_text(s.d, "xyz");
    EXPECT_EQ(row_text(s.d, 24).substr(78), "xy");
    EXPECT_EQ(row_text(s.d, 25).substr(0, 1), "z");
    EXPECT_EQ(s.d.text.cursor_row, 25);

    set_text_cursor(s.d, 1, 1);
    print_text(s.d, "top");
    set_text_cursor(s.d, 25, 1);
    // A newline on the bottom row moves every row up by one: "top" is lost, "xy" goes from row 24
    // to 23, and the cursor stays on the emptied row 25.
    print_newline(s.d);
    EXPECT_EQ(row_text(s.d, 1), std::string(text_columns, ' ')) << "row 1 scrolled away";
    EXPECT_EQ(row_text(s.d, 23).substr(78), "xy");
    EXPECT_EQ(row_text(s.d, 25), std::string(text_columns, ' '));
    EXPECT_EQ(s.d.text.cursor_row, 25);

    clear_screen(s.d);
    EXPECT_EQ(s.d.text.cursor_row, 1);
    EXPECT_EQ(s.d.text.cursor_column, 1);
    std::string blank_screen;
    for (int row = 0; row < text_rows; ++row)
        blank_screen += std::string(text_columns, ' ') + "\n";
    EXPECT_EQ(text_screen_lines(s.d), blank_screen);
}

TEST(TextScreen, RendersLightGreyGlyphsAndTheCursor) {
    text_screen s;
    print_text(s.d, "H");
    page picture{};
    render_screen(s.d, picture, false);
    int lit = 0;
    // One character cell is 8 pixels wide and 14 high, so these loops cover just the cell at row
    // 1, column 1.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x) {
            const int c = picture[y * page_width + x];
            EXPECT_TRUE(c == 0 || c == 7);
            lit += c == 7;
        }
    EXPECT_GT(lit, 10) << "the glyph for H is drawn";
    // Pixel row 12 of the second cell is dark without the cursor and lit with it below, so the
    // change comes from the flag alone and not from the text.
    for (int x = 8; x < 16; ++x)
        EXPECT_EQ(picture[12 * page_width + x], 0);

    render_screen(s.d, picture, true); // the cursor now stands in column 2
    for (int x = 8; x < 16; ++x)
        EXPECT_EQ(picture[12 * page_width + x], 7);
}
