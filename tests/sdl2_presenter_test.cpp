// The presenter against the two-step scale it replaced, on SDL's software
// renderer drawing into a surface: the whole output, pixel for pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "backend_math.h"
#include "sdl2_presenter.h"
#include "test_backend.h"

namespace {

using surface_ptr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
using renderer_ptr = std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)>;

// A window-like output: 32-bit pixels without alpha, as X11 gives.
surface_ptr make_output(int w, int h) {
    return {SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888), SDL_FreeSurface};
}

// The red, green and blue of every output pixel.
std::vector<std::uint32_t> rgb_of(SDL_Surface* s) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < s->h; ++y) {
        const auto* bytes = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        const auto* row = reinterpret_cast<const std::uint32_t*>(bytes);
        for (int x = 0; x < s->w; ++x) out.push_back(row[x] & 0xFFFFFF);
    }
    return out;
}

// The earlier way: the page through the palette into a 640 x 350 ARGB
// texture, a nearest copy into a target magnified by whole numbers, then
// the filtered copy into the letterbox.
std::vector<std::uint32_t> two_step_reference(const display& d, bool cursor_on, int w, int h) {
    surface_ptr out = make_output(w, h);
    renderer_ptr r(SDL_CreateSoftwareRenderer(out.get()), SDL_DestroyRenderer);
    page picture{};
    render_screen(d, picture, d.mode == screen_mode::text && cursor_on);
    SDL_Texture* screen = SDL_CreateTexture(r.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                            page_width, page_height);
    SDL_SetTextureScaleMode(screen, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(screen, SDL_BLENDMODE_NONE);
    std::vector<std::uint32_t> argb(picture.size());
    for (std::size_t i = 0; i < picture.size(); ++i) argb[i] = 0xFF000000u | standard_palette[picture[i] & 15];
    SDL_UpdateTexture(screen, nullptr, argb.data(), page_width * 4);
    const sdl2_math::area box = sdl2_math::letterbox({w, h});
    const sdl2_math::extent pre = sdl2_math::prescaled_size({box.w, box.h});
    SDL_Texture* prescaled =
        SDL_CreateTexture(r.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pre.w, pre.h);
    SDL_SetTextureScaleMode(prescaled, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(prescaled, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r.get(), 0, 0, 0, 255);
    SDL_RenderClear(r.get());
    SDL_SetRenderTarget(r.get(), prescaled);
    SDL_RenderCopy(r.get(), screen, nullptr, nullptr);
    SDL_SetRenderTarget(r.get(), nullptr);
    const SDL_Rect dest{box.x, box.y, box.w, box.h};
    SDL_RenderCopy(r.get(), prescaled, nullptr, &dest);
    SDL_RenderPresent(r.get());
    SDL_DestroyTexture(prescaled);
    SDL_DestroyTexture(screen);
    return rgb_of(out.get());
}

// Every colour beside every other, in runs of uneven lengths on uneven rows,
// so each magnified and filtered edge meets every pair.
void draw_colour_pattern(display& d) {
    for (int y = 0; y < page_height; ++y)
        for (int x = 0; x < page_width; ++x) set_pixel(d, x, y, (x / (1 + y % 5) + y / 3) % 16);
}

struct shown {
    surface_ptr out;
    renderer_ptr renderer;
    sdl2_presenter presenter;
    shown(int w, int h)
        : out(make_output(w, h)), renderer(SDL_CreateSoftwareRenderer(out.get()), SDL_DestroyRenderer),
          presenter(renderer.get(), SDL_PIXELFORMAT_RGB888) {
        std::string error;
        EXPECT_TRUE(presenter.create_textures(error)) << error;
    }
};

const sdl2_math::extent output_sizes[] = {
    {1280, 960}, {1280, 1024}, {640, 480}, {1920, 1080}, {2560, 1920}, {1000, 700}, {320, 240}, {641, 351},
};

} // namespace

TEST(Sdl2Presenter, GraphicsPagesLookAsTheTwoStepScaleShowedThem) {
    test_screen s;
    draw_colour_pattern(s.d);
    for (const auto [w, h] : output_sizes) {
        shown view(w, h);
        EXPECT_EQ(view.presenter.texture_format(), SDL_PIXELFORMAT_RGB888) << "textures take the output's format";
        view.presenter.show(s.d, true, false);
        EXPECT_TRUE(rgb_of(view.out.get()) == two_step_reference(s.d, true, w, h)) << w << "x" << h;
    }
}

TEST(Sdl2Presenter, TextScreenFramesAreKeptPerCursorPhaseUntilTheTextChanges) {
    test_backend platform;
    display d(platform);
    print_text(d, "Press <Space> to start demo!");
    for (const auto [w, h] : {sdl2_math::extent{1280, 960}, sdl2_math::extent{1000, 700}}) {
        shown view(w, h);
        const auto off = two_step_reference(d, false, w, h);
        const auto on = two_step_reference(d, true, w, h);
        ASSERT_FALSE(off == on);
        // Made, then kept: each phase twice, the second time from the kept frame.
        for (const bool cursor : {true, false, true, false}) {
            view.presenter.show(d, cursor, false);
            EXPECT_TRUE(rgb_of(view.out.get()) == (cursor ? on : off)) << w << "x" << h << " cursor " << cursor;
        }
        print_text(d, "!");
        view.presenter.show(d, true, false);
        EXPECT_TRUE(rgb_of(view.out.get()) == two_step_reference(d, true, w, h)) << "new text is not a kept frame";
        // A frame kept from the text screen is never shown for a graphics page.
        set_graphics_mode(d);
        draw_colour_pattern(d);
        view.presenter.show(d, true, false);
        EXPECT_TRUE(rgb_of(view.out.get()) == two_step_reference(d, true, w, h));
        d.mode = screen_mode::text;
        ++d.version;
    }
}
