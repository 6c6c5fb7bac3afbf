// The least a window can do to show these programs: one picture of the
// window's size, prepared once, copied into the window surface and handed to
// the window system once per tick, asleep otherwise; no renderer, no OpenGL,
// as the window backend presents. The idle script runs it beside a demo; the
// demo's processor time over this one's is the cost of everything the demo
// adds.
#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "display/display.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: present_floor WIDTH HEIGHT SECONDS\n");
        return 2;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "present_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("present_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr || surface->format->BytesPerPixel != 4) {
        std::fprintf(stderr, "present_floor: no 32-bit window surface: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("present_floor: %dx%d window surface, %s\n", surface->w, surface->h,
                SDL_GetPixelFormatName(surface->format->format));
    std::fflush(stdout);

    // Two prepared pictures in turn, so each tick shows a different one.
    const std::size_t bytes = std::size_t(surface->pitch) * surface->h;
    std::vector<std::uint8_t> pictures[2] = {std::vector<std::uint8_t>(bytes, 0x55),
                                             std::vector<std::uint8_t>(bytes, 0xAA)};
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const long tick_ns = static_cast<long>(seconds_per_tick * 1e9);
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds); ++n) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) n = -1;
        if (n < 0) break;
        std::memcpy(surface->pixels, pictures[n & 1].data(), bytes);
        SDL_UpdateWindowSurface(window);
        next.tv_nsec += tick_ns;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
