// The least a window can do to show these programs: one 640 x 350 texture,
// refreshed and presented once per tick into a window, asleep otherwise. The
// idle script runs it beside a demo; the demo's processor time over this
// one's is the cost of everything the demo adds.
//
// FORMAT argb: the texture is ARGB8888, as a minimal program would make it;
// window: it takes the window's own pixel format, which spares SDL a
// conversion and is the cheapest way to present at all.
//
// It picks its renderer as the window backend does: SDL's default, unless that
// is OpenGL rasterised on the processor, in which case SDL's own software
// renderer straight into the window.
#include <SDL.h>
#include <SDL_opengl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "display.h"
#include "renderer_choice.h"

int main(int argc, char** argv) {
    if (argc != 5 || (std::strcmp(argv[4], "argb") != 0 && std::strcmp(argv[4], "window") != 0)) {
        std::fprintf(stderr, "usage: present_floor WIDTH HEIGHT SECONDS argb|window\n");
        return 2;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);
    const bool window_format = std::strcmp(argv[4], "window") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "present_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("present_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer && is_processor_opengl(renderer)) {
        SDL_DestroyRenderer(renderer);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    const std::uint32_t format =
        window_format ? SDL_GetWindowPixelFormat(window) : std::uint32_t{SDL_PIXELFORMAT_ARGB8888};
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, page_width, page_height) : nullptr;
    if (texture == nullptr) {
        std::fprintf(stderr, "present_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::printf("present_floor: %dx%d window, %s renderer, %s texture\n", w, h, info.name,
                SDL_GetPixelFormatName(format));
    std::fflush(stdout);

    std::vector<std::uint32_t> pixels(page_width * page_height);
    using clock = std::chrono::steady_clock;
    const auto tick = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds_per_tick));
    const auto start = clock::now();
    auto next = start;
    for (int n = 0; clock::now() - start < std::chrono::duration<double>(seconds); ++n) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) n = -1;
        if (n < 0) break;
        // A different picture each tick, as an animation has.
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | standard_palette[(i + n) / 40 % 16];
        SDL_UpdateTexture(texture, nullptr, pixels.data(), page_width * 4);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        next += tick;
        std::this_thread::sleep_until(next);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
