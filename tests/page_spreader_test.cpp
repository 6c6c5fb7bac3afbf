// The spreader's parts against its whole: a part drawn alone gives the same
// pixels as the whole draw there, and a change of a page rectangle changes
// no screen pixel outside what reach says it reaches. The web page lays the
// cursor's cell over the screen by these two.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "display/backend.h"
#include "display/display.h"
#include "platform/spread/page_spreader.h"

namespace {

std::array<std::uint32_t, 16> test_palette() {
    std::array<std::uint32_t, 16> p{};
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = 0xFF000000u | standard_palette[i];
    return p;
}

// A colour whose channels are none of the standard four values, which takes
// the rows through lines where the standard colours go straight.
std::array<std::uint32_t, 16> odd_palette() {
    std::array<std::uint32_t, 16> p = test_palette();
    p[7] = 0x01FE7F80u;
    return p;
}

void colour_pattern(page& p) {
    for (int y = 0; y < page_height; ++y)
        for (int x = 0; x < page_width; ++x)
            p[y * page_width + x] = static_cast<std::uint8_t>((x / (1 + y % 5) + y / 3) % 16);
}

std::vector<std::uint32_t> whole(page_spreader& s, const page& p, int w, int h) {
    std::vector<std::uint32_t> out(std::size_t(w) * h, 0);
    s.draw(p, true, {out.data(), w, h, std::size_t(w) * 4});
    return out;
}

} // namespace

TEST(PageSpreader, PartsMatchTheWholeAndReachHoldsEveryChange) {
    struct rect {
        int x, y, w, h;
    };
    const rect cells[] = {{0, 336, 8, 14}, {0, 0, 8, 14}, {632, 0, 8, 14}, {317, 171, 9, 5}, {0, 0, 640, 350}};
    const std::array<std::array<int, 2>, 7> sizes{
        {{1280, 960}, {1024, 768}, {777, 583}, {933, 700}, {640, 480}, {2560, 1920}, {320, 240}}};
    auto before = std::make_unique<page>();
    colour_pattern(*before);
    for (const auto [w, h] : sizes) {
        for (const rect c : cells) {
            page_spreader s;
            s.lay_out(w, h, test_palette());
            const std::vector<std::uint32_t> old_screen = whole(s, *before, w, h);
            auto after = std::make_unique<page>(*before);
            for (int y = c.y; y < c.y + c.h; ++y)
                for (int x = c.x; x < c.x + c.w; ++x)
                    (*after)[y * page_width + x] ^= 9;
            const std::vector<std::uint32_t> new_screen = whole(s, *after, w, h);

            const spread_math::area r = s.reach(c.x, c.y, c.w, c.h);
            ASSERT_GT(r.w, 0);
            ASSERT_GT(r.h, 0);
            std::vector<std::uint32_t> part(std::size_t(r.w) * r.h);
            s.draw_part(*after, r, part.data());
            int wrong = 0, outside = 0, changed = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::size_t i = std::size_t(y) * w + x;
                    const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                    if (old_screen[i] != new_screen[i]) {
                        ++changed;
                        outside += !inside;
                    }
                    if (inside) wrong += part[std::size_t(y - r.y) * r.w + (x - r.x)] != new_screen[i];
                }
            EXPECT_GT(changed, 0) << w << "x" << h;
            EXPECT_EQ(outside, 0) << w << "x" << h << " cell at " << c.x << "," << c.y;
            EXPECT_EQ(wrong, 0) << w << "x" << h << " cell at " << c.x << "," << c.y;
        }
    }
}

// Every column path against the rule pixel by pixel: whole multiples of one to
// four, runs from 1.25 to 8.125 columns a page column (4.5 is a 3840 x 2160
// screen's letterbox), runs too wide for one store, and narrower than the
// page; with the standard colours, whose channels take four values each, and
// with a colour whose channels differ from byte to byte, so a channel mixed
// out of place shows.
TEST(PageSpreader, DrawFollowsTheRuleOnEveryColumnPath) {
    const std::array<std::array<int, 2>, 9> sizes{{{640, 480},
                                                   {1920, 1440},
                                                   {2560, 1920},
                                                   {800, 600},
                                                   {3840, 2160},
                                                   {963, 722},
                                                   {5200, 3900},
                                                   {6000, 4500},
                                                   {500, 375}}};
    const std::array<std::uint32_t, 16> odd = odd_palette();
    auto picture = std::make_unique<page>();
    colour_pattern(*picture);
    for (const std::array<std::uint32_t, 16>& palette : {test_palette(), odd})
        for (const auto [w, h] : sizes) {
            page_spreader s;
            s.lay_out(w, h, palette);
            const std::vector<std::uint32_t> got = whole(s, *picture, w, h);
            const spread_math::area box = spread_math::letterbox({w, h});
            std::vector<spread_math::spread_entry> columns(box.w);
            for (int x = 0; x < box.w; ++x)
                columns[x] = spread_math::spread_at(x, box.w, page_width);
            auto colour = [&](int x, int y) { return palette[(*picture)[y * page_width + x] & 15]; };
            int wrong = 0;
            for (int y = 0; y < box.h; ++y) {
                const spread_math::spread_entry r = spread_math::spread_at(y, box.h, page_height);
                for (int x = 0; x < box.w; ++x) {
                    const spread_math::spread_entry c = columns[x];
                    const std::uint32_t top = spread_math::mix_pixels(colour(c.a, r.a), colour(c.b, r.a), c.share);
                    const std::uint32_t bottom = spread_math::mix_pixels(colour(c.a, r.b), colour(c.b, r.b), c.share);
                    wrong +=
                        got[std::size_t(box.y + y) * w + box.x + x] != spread_math::mix_pixels(top, bottom, r.share);
                }
            }
            EXPECT_EQ(wrong, 0) << w << "x" << h << (palette == odd ? " with the odd colour" : "");
        }
}

// Frame after frame in bands, as the web page puts the screen: each band's
// changed rows, from its first to its last, laid over the screen of the
// frame before, make a whole draw of each frame. The frames change a few
// pixels (the corners among them), scroll a band of rows, change a row or
// the edge columns, or change nothing, on every column path and with rows
// made straight (the standard colours at whole multiples) or through lines.
TEST(PageSpreader, ChangedRowsInBandsMatchAWholeDraw) {
    // One to five copies of each page column, and none.
    const std::array<std::array<int, 2>, 11> sizes{{{1280, 960},
                                                    {640, 480},
                                                    {1920, 1440},
                                                    {2560, 1920},
                                                    {3200, 2400},
                                                    {800, 600},
                                                    {963, 722},
                                                    {3840, 2160},
                                                    {6000, 4500},
                                                    {500, 375},
                                                    {320, 240}}};
    constexpr int band_rows = 32;
    for (const std::array<std::uint32_t, 16>& palette : {test_palette(), odd_palette()})
        for (const auto [w, h] : sizes) {
            page_spreader bands, fresh;
            bands.lay_out(w, h, palette);
            fresh.lay_out(w, h, palette);
            const spread_math::area box = bands.box();
            auto picture = std::make_unique<page>();
            colour_pattern(*picture);
            std::vector<std::uint32_t> kept = whole(fresh, *picture, w, h);
            EXPECT_TRUE(bands.take_changes(*picture, true));
            std::vector<std::uint32_t> band(std::size_t(box.w) * band_rows);
            std::mt19937 random(7);
            for (int frame = 0; frame < 12; ++frame) {
                page& p = *picture;
                switch (frame % 4) {
                case 0:
                    for (const int i :
                         {0, page_width - 1, (page_height - 1) * page_width, page_width * page_height - 1})
                        p[i] ^= 5;
                    for (int k = 0; k < 40; ++k)
                        p[random() % p.size()] ^= static_cast<std::uint8_t>(1 + random() % 15);
                    break;
                case 1:
                    for (int y = 100; y < 220; ++y)
                        for (int x = 200; x < 450; ++x)
                            p[y * page_width + x] = p[(y + 1) * page_width + x];
                    break;
                case 2:
                    for (int x = 0; x < page_width; ++x)
                        p[171 * page_width + x] ^= 3;
                    for (int y = 0; y < page_height; ++y)
                        p[y * page_width] ^= 6, p[y * page_width + page_width - 1] ^= 6;
                    break;
                default:
                    break;
                }
                const bool any = bands.take_changes(p, false);
                EXPECT_EQ(any, frame % 4 != 3) << w << "x" << h << " frame " << frame;
                int drawn = 0;
                for (int y0 = 0; any && y0 < box.h; y0 += band_rows) {
                    const page_spreader::row_span rows = bands.changed_rows(y0, std::min(y0 + band_rows, box.h));
                    bands.draw_rows(p, rows.from, rows.to, band.data());
                    for (int y = rows.from; y < rows.to; ++y, ++drawn)
                        std::copy_n(band.data() + std::size_t(y - rows.from) * box.w, box.w,
                                    kept.data() + std::size_t(box.y + y) * w + box.x);
                }
                const std::vector<std::uint32_t> expected = whole(fresh, p, w, h);
                int wrong = 0;
                for (std::size_t i = 0; i < kept.size(); ++i)
                    wrong += kept[i] != expected[i];
                EXPECT_EQ(wrong, 0) << w << "x" << h << " frame " << frame;
                if (frame % 4 != 3) {
                    EXPECT_GT(drawn, 0) << w << "x" << h << " frame " << frame;
                }
                if (frame % 4 == 0) {
                    EXPECT_LT(drawn, box.h) << w << "x" << h << " frame " << frame;
                }
            }
        }
}
