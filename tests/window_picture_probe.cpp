// What the window shows against the rule it is drawn by (sdl2_presenter.h):
//   window_picture_probe show          opens the window with a page of every
//                                      colour pair and keeps it shown until
//                                      Escape or the close button
//   window_picture_probe check FILE    compares a screenshot of that window
//                                      (binary PPM) with the page spread by
//                                      the rule at the screenshot's size
// check prints what it found and exits 1 when a row that mixes nothing, or a
// bar, differs anywhere, or a mixed row leaves the range of its two colours.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/run.h"
#include "display/display.h"
#include "platform/sdl2/backend_math.h"
#include "platform/sdl2/sdl2_backend.h"

namespace {

// Every colour beside every other, in runs of uneven lengths on uneven rows.
int pattern_colour(int x, int y) {
    return (x / (1 + y % 5) + y / 3) % 16;
}

// A program that shows the pattern until Escape or the close button.
struct pattern_program {
    static constexpr const char* name = "window_picture_probe";
    explicit pattern_program(display& d) : screen(d) {}
    display& screen;
};

void start_demo(pattern_program& p) {
    display& d = p.screen;
    // A compositor draws the pointer into its screenshots of the screen.
    SDL_ShowCursor(SDL_DISABLE);
    set_graphics_mode(d);
    select_pages(d, 1, 0);
    for (int y = 0; y < page_height; ++y)
        for (int x = 0; x < page_width; ++x)
            set_pixel(d, x, y, pattern_colour(x, y));
    select_pages(d, 0, 1);
}

void run_pass(pattern_program& p) {
    wait_seconds(p.screen, 0.03f);
    if (poll_key(p.screen) == escape_key) end_program(p.screen);
}

int show() {
    sdl2_backend window(pattern_program::name);
    return run_program<pattern_program>(window);
}

int check(const char* file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, top = 0;
    in >> magic >> w >> h >> top;
    in.get();
    if (magic != "P6" || w <= 0 || h <= 0 || top != 255) {
        std::fprintf(stderr, "window_picture_probe: %s is not a binary PPM of 8-bit channels\n", file);
        return 1;
    }
    std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
    if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) {
        std::fprintf(stderr, "window_picture_probe: %s is cut short\n", file);
        return 1;
    }
    const sdl2_math::area box = sdl2_math::letterbox({w, h});
    auto colour = [](int x, int y) { return standard_palette[pattern_colour(x, y)]; };
    long exact_rows = 0, mixed_rows = 0, wrong_exact = 0, wrong_mixed = 0, wrong_bars = 0;
    for (int y = 0; y < h; ++y) {
        const bool in_box_row = y >= box.y && y < box.y + box.h;
        const sdl2_math::spread_entry r =
            in_box_row ? sdl2_math::spread_at(y - box.y, box.h, page_height) : sdl2_math::spread_entry{0, 0, 0};
        if (in_box_row) ++(r.share == 0 ? exact_rows : mixed_rows);
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &rgb[(std::size_t(y) * w + x) * 3];
            const std::uint32_t got = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
            if (!in_box_row || x < box.x || x >= box.x + box.w) {
                wrong_bars += got != 0;
                continue;
            }
            const sdl2_math::spread_entry c = sdl2_math::spread_at(x - box.x, box.w, page_width);
            const std::uint32_t upper = sdl2_math::mix_pixels(colour(c.a, r.a), colour(c.b, r.a), c.share);
            const std::uint32_t lower = sdl2_math::mix_pixels(colour(c.a, r.b), colour(c.b, r.b), c.share);
            if (r.share == 0) {
                wrong_exact += got != upper;
                continue;
            }
            for (int shift = 0; shift <= 16; shift += 8) {
                const int u = upper >> shift & 0xFF, l = lower >> shift & 0xFF, g = got >> shift & 0xFF;
                if (g < std::min(u, l) || g > std::max(u, l)) {
                    ++wrong_mixed;
                    break;
                }
            }
        }
    }
    std::printf("%dx%d: letterbox %dx%d at %d,%d; %ld rows exact, %ld mixed; wrong pixels: %ld in exact rows, "
                "%ld in mixed rows, %ld in the bars\n",
                w, h, box.w, box.h, box.x, box.y, exact_rows, mixed_rows, wrong_exact, wrong_mixed, wrong_bars);
    return wrong_exact + wrong_mixed + wrong_bars == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "show" && argc == 2) return show();
    if (command == "check" && argc == 3) return check(argv[2]);
    std::fprintf(stderr, "usage: window_picture_probe show | check FILE.ppm\n");
    return 2;
}
