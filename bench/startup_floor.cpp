// The least a start can cost: a bare program that opens an SDL window of the
// given size with no renderer, fills its window surface from one prepared
// row of pixels and hands it to the window system once, then ends. Prints
// the milliseconds since STARTED_AT as the start-up probe does, so the idle
// script can set the two side by side.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: startup_floor WIDTH HEIGHT\n");
        return 2;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "startup_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("startup_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr || surface->format->BytesPerPixel != 4) {
        std::fprintf(stderr, "startup_floor: no 32-bit window surface: %s\n", SDL_GetError());
        return 1;
    }
    // Every pixel of the surface written once, as the first picture is.
    std::vector<std::uint32_t> row(std::size_t(surface->w), 0x00AAAAAAu);
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + std::size_t(y) * surface->pitch, row.data(),
                    row.size() * sizeof(std::uint32_t));
    SDL_UpdateWindowSurface(window);
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const char* started = std::getenv("STARTED_AT");
    if (started) std::printf("%.1f\n", (now - std::atof(started)) * 1000.0);
    std::fflush(stdout);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
