// The presenter against the rule its header states, worked out pixel by
// pixel here the plain way: the whole surface, bars included, at sizes that
// are and are not whole multiples of the page, and what it says changed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/sdl2/backend_math.h"
#include "platform/sdl2/sdl2_presenter.h"
#include "tests/test_backend.h"

namespace {

using surface_ptr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

surface_ptr make_surface(int w, int h, std::uint32_t format) {
    return {SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format), SDL_FreeSurface};
}

std::uint32_t pixel_at(const SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + std::size_t(y) * s->pitch;
    if (s->format->BytesPerPixel == 2) return reinterpret_cast<const std::uint16_t*>(row)[x];
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

// The rule, one pixel at a time, in 0xRRGGBB: columns mixed first, then rows.
surface_ptr expected_picture(const page& picture, int w, int h) {
    surface_ptr out = make_surface(w, h, SDL_PIXELFORMAT_XRGB8888);
    SDL_FillRect(out.get(), nullptr, 0);
    const sdl2_math::area box = sdl2_math::letterbox({w, h});
    auto colour = [&](int x, int y) { return standard_palette[picture[y * page_width + x] & 15]; };
    for (int y = 0; y < box.h; ++y) {
        const sdl2_math::spread_entry r = sdl2_math::spread_at(y, box.h, page_height);
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                     std::size_t(box.y + y) * out->pitch) +
                    box.x;
        for (int x = 0; x < box.w; ++x) {
            const sdl2_math::spread_entry c = sdl2_math::spread_at(x, box.w, page_width);
            const std::uint32_t top = sdl2_math::mix_pixels(colour(c.a, r.a), colour(c.b, r.a), c.share);
            const std::uint32_t bottom = sdl2_math::mix_pixels(colour(c.a, r.b), colour(c.b, r.b), c.share);
            row[x] = sdl2_math::mix_pixels(top, bottom, r.share) & 0xFFFFFF;
        }
    }
    return out;
}

// Pixels of the surface that differ from the expected one, in its format.
int wrong_pixels(const SDL_Surface* got, const page& picture) {
    surface_ptr want = expected_picture(picture, got->w, got->h);
    surface_ptr converted(SDL_ConvertSurfaceFormat(want.get(), got->format->format, 0), SDL_FreeSurface);
    const std::uint32_t mask = got->format->Rmask | got->format->Gmask | got->format->Bmask;
    int wrong = 0;
    for (int y = 0; y < got->h; ++y)
        for (int x = 0; x < got->w; ++x)
            wrong += ((pixel_at(got, x, y) ^ pixel_at(converted.get(), x, y)) & mask) != 0;
    return wrong;
}

// Every colour beside every other, in runs of uneven lengths on uneven rows,
// so each spread and mixed edge meets every pair.
void draw_colour_pattern(display& d) {
    for (int y = 0; y < page_height; ++y)
        for (int x = 0; x < page_width; ++x)
            set_pixel(d, x, y, (x / (1 + y % 5) + y / 3) % 16);
}

const sdl2_math::extent output_sizes[] = {
    {1280, 960}, {1280, 1024}, {640, 480}, {1920, 1080}, {2560, 1920}, {1000, 700}, {320, 240}, {641, 351}, {1, 1},
};

} // namespace

TEST(Sdl2Presenter, PagesSpreadByTheRuleWithBlackBars) {
    test_screen s;
    draw_colour_pattern(s.d);
    for (const std::uint32_t format : {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB565})
        for (const auto [w, h] : output_sizes) {
            surface_ptr out = make_surface(w, h, format);
            SDL_FillRect(out.get(), nullptr, 0x12345678u); // the bars must be drawn, not assumed
            sdl2_presenter presenter;
            const SDL_Rect changed = presenter.draw(s.d, false, false, out.get());
            EXPECT_EQ(changed.x, 0);
            EXPECT_EQ(changed.y, 0);
            EXPECT_EQ(changed.w, w);
            EXPECT_EQ(changed.h, h);
            EXPECT_EQ(wrong_pixels(out.get(), s.d.pages[s.d.visible_page]), 0)
                << w << "x" << h << " " << SDL_GetPixelFormatName(format);
        }
}

TEST(Sdl2Presenter, OnlyTheWindowRowsOfChangedPageRowsAreDrawnAgain) {
    test_screen s;
    draw_colour_pattern(s.d);
    for (const auto [w, h] : {sdl2_math::extent{1280, 960}, sdl2_math::extent{1000, 700}}) {
        surface_ptr out = make_surface(w, h, SDL_PIXELFORMAT_XRGB8888);
        sdl2_presenter presenter;
        presenter.draw(s.d, false, false, out.get());
        EXPECT_EQ(presenter.draw(s.d, false, false, out.get()).w, 0) << "nothing changed, nothing to hand on";

        const sdl2_math::area box = sdl2_math::letterbox({w, h});
        const struct {
            int first_row, last_row; // page rows changed
        } cases[] = {{0, 0}, {100, 100}, {101, 140}, {349, 349}};
        for (const auto c : cases) {
            for (int y = c.first_row; y <= c.last_row; ++y)
                set_pixel(s.d, 5 + y, y, 15 - get_pixel(s.d, 5 + y, y));
            // A window row is drawn again when either page row it takes from changed.
            int top = -1, bottom = -1;
            for (int y = 0; y < box.h; ++y) {
                const sdl2_math::spread_entry e = sdl2_math::spread_at(y, box.h, page_height);
                if ((e.a >= c.first_row && e.a <= c.last_row) || (e.b >= c.first_row && e.b <= c.last_row)) {
                    if (top < 0) top = y;
                    bottom = y;
                }
            }
            const SDL_Rect changed = presenter.draw(s.d, false, false, out.get());
            EXPECT_EQ(changed.x, box.x);
            EXPECT_EQ(changed.w, box.w);
            EXPECT_EQ(changed.y, box.y + top) << "page rows " << c.first_row << " to " << c.last_row;
            EXPECT_EQ(changed.h, bottom - top + 1) << "page rows " << c.first_row << " to " << c.last_row;
            EXPECT_EQ(wrong_pixels(out.get(), s.d.pages[0]), 0) << w << "x" << h;
        }
        // fresh: everything again, as after the window lost its picture.
        SDL_FillRect(out.get(), nullptr, 0x00FF00FFu);
        const SDL_Rect all = presenter.draw(s.d, false, true, out.get());
        EXPECT_EQ(all.w * all.h, w * h);
        EXPECT_EQ(wrong_pixels(out.get(), s.d.pages[0]), 0);
    }
}

TEST(Sdl2Presenter, TextScreenAndCursorBlink) {
    test_backend platform;
    display d(platform);
    print_text(d, "Press <Space> to start demo!");
    auto off = std::make_unique<page>(), on = std::make_unique<page>();
    render_screen(d, *off, false);
    render_screen(d, *on, true);
    surface_ptr out = make_surface(1280, 960, SDL_PIXELFORMAT_XRGB8888);
    sdl2_presenter presenter;
    presenter.draw(d, false, false, out.get());
    EXPECT_EQ(wrong_pixels(out.get(), *off), 0);
    // A blink changes the cursor's two pixel rows of the first text row only.
    const SDL_Rect blink = presenter.draw(d, true, false, out.get());
    EXPECT_EQ(wrong_pixels(out.get(), *on), 0);
    EXPECT_GT(blink.h, 0);
    EXPECT_LE(blink.y + blink.h, 14 * 960 / 350 + 1);
    EXPECT_GE(blink.y, 11 * 960 / 350 - 1);
    // A graphics page after the text screen is drawn whole where it differs.
    set_graphics_mode(d);
    draw_colour_pattern(d);
    presenter.draw(d, true, false, out.get());
    EXPECT_EQ(wrong_pixels(out.get(), d.pages[0]), 0);
}
