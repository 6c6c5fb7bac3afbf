// The least a window can do to show these programs: one picture of the
// window's size, prepared once, copied into the window surface and handed to
// the window system once per tick, asleep otherwise; no renderer, no OpenGL,
// as the window backend presents. It sleeps to the same tick boundaries as
// the backend (the local clock's, through read_tick_clock), in one absolute
// sleep on the monotonic clock, the way the backend ends its wait, and logs
// how late each present starts as the pacing probe does. The idle script runs
// it beside a demo; the demo's processor time over this one's is the cost of
// everything the demo adds.
#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench/lateness.h"
#include "display/display.h"
#include "platform/sdl2/backend_math.h"

namespace {

// Sleeps to the next tick boundary; a signal is slept through.
void sleep_to_next_tick() {
    const double wait = sdl2_math::seconds_until_ticks(machine_clock().seconds_since_local_midnight(), 1);
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    const long long ns = static_cast<long long>(at.tv_nsec) + static_cast<long long>(wait * 1e9);
    at.tv_sec += static_cast<time_t>(ns / 1000000000);
    at.tv_nsec = static_cast<long>(ns % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

} // namespace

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
    lateness_log log;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds); ++n) {
        if (n > 0) log.note_present(); // the first follows the start, not a wait
        std::memcpy(surface->pixels, pictures[n & 1].data(), bytes);
        SDL_UpdateWindowSurface(window);
        bool quit = false;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            quit = quit || e.type == SDL_QUIT;
        if (quit) break;
        sleep_to_next_tick();
    }
    log.print(stdout);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
