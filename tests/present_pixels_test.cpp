// What backends show: the text screen's glyphs and the picture without a
// copy.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "display/font/font.h"
#include "tests/test_backend.h"

namespace {

// Every character of the font once, in order, on a full screen.
void print_every_character(display& d) {
    d.mode = screen_mode::text;
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    // Seven copies of 256 characters make 1792, which is less than the 80 x 25 = 2000 cells of the
    // screen.
    print_text(d, all + all + all + all + all + all + all.substr(0, 80 * 25 - 6 * 256 - 1));
}

} // namespace

TEST(PresentPixels, TextScreenGlyphsBitByBit) {
    test_backend platform;
    display d(platform);
    print_every_character(d);
    auto picture = std::make_unique<page>();
    // The cursor is left out, since its pixels would differ from the glyph of the cell it stands
    // in.
    render_screen(d, *picture, false);
    for (int row = 0; row < text_rows; ++row)
        for (int column = 0; column < text_columns; ++column) {
            // The character is read back from the cell, so the check holds wherever print_text put
            // it. The cast keeps codes from 128 up from becoming negative indexes where char is
            // signed.
            const auto glyph = static_cast<std::uint8_t>(d.text.cells[row * text_columns + column]);
            for (int y = 0; y < glyph_height; ++y)
                for (int x = 0; x < glyph_width; ++x) {
                    // The top bit is the leftmost pixel: a font row of 0x81 lights x = 0 and x = 7
                    // in colour 7 and leaves the six between at 0.
                    const int expected = (font_8x14[glyph][y] >> (7 - x) & 1) ? 7 : 0;
                    ASSERT_EQ((*picture)[(row * glyph_height + y) * page_width + column * glyph_width + x], expected)
                        << "character " << int(glyph) << " pixel " << x << "," << y;
                }
        }
}

TEST(PresentPixels, ScreenPictureIsTheVisiblePageOrTheRenderedText) {
    test_screen s;
    select_pages(s.d, 0, 1);
    set_pixel(s.d, 3, 3, 9);
    auto scratch = std::make_unique<page>();
    // The addresses are compared, not the pixels, because an equal copy would pass a comparison of
    // contents.
    EXPECT_EQ(&screen_picture(s.d, *scratch, true), &s.d.pages[1]) << "graphics mode shows the page itself";

    print_every_character(s.d);
    auto rendered = std::make_unique<page>();
    // Text has no page to hand out, so the picture must be drawn into the caller's scratch page,
    // with the cursor and without.
    for (const bool cursor : {false, true}) {
        render_screen(s.d, *rendered, cursor);
        const page& shown = screen_picture(s.d, *scratch, cursor);
        EXPECT_EQ(&shown, scratch.get());
        EXPECT_TRUE(shown == *rendered) << "cursor " << cursor;
    }
}
