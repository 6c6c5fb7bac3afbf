// The cost of the work, against the least memory traffic the same work can
// make, measured in the same run: each demo's pass and its floor, the drawing
// primitives, the present path and the recorder. Ends with a summary table.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <gif_lib.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "demo_a/demo_a.h"
#include "demo_b/demo_b.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl2/sdl2_presenter.h"
#include "tests/reference/plain_blit.h"
#include "tools/scripted_backend.h"

namespace {

constexpr int warm_up_passes = 200;
constexpr int fixed_clock = 1000;
// The window sizes the present is measured at: the default, its half and one
// and a half, and a fullscreen 4K display (a letterbox 4.5 page columns wide).
constexpr std::array<std::array<int, 2>, 4> window_sizes{{{640, 480}, {1280, 960}, {1920, 1440}, {3840, 2160}}};

// A demo past its title page and warmed up from a fixed clock.
template <class Program, void (*Pass)(Program&)> struct started_demo {
    headless_backend platform{fixed_clock};
    display d{platform};
    Program p{d};
    started_demo() {
        push_key(d, " ");
        start(p);
        for (int i = 0; i < warm_up_passes; ++i)
            Pass(p);
    }
    static void start(demo_a& program) { start_demo(program); }
    static void start(demo_b& program) { start_demo(program); }
};

void run_a(demo_a& p) {
    run_pass(p);
}
void run_b(demo_b& p) {
    run_pass(p);
}
using started_a = started_demo<demo_a, run_a>;
using started_b = started_demo<demo_b, run_b>;

void BM_demo_a_pass(benchmark::State& state) {
    auto demo = std::make_unique<started_a>();
    for (auto _ : state) {
        run_pass(demo->p);
        benchmark::ClobberMemory();
    }
}

void BM_demo_b_pass(benchmark::State& state) {
    auto demo = std::make_unique<started_b>();
    for (auto _ : state) {
        run_pass(demo->p);
        benchmark::ClobberMemory();
    }
}

// Parts of demo_b's pass, to see where the time beyond the floor goes.
void BM_part_band(benchmark::State& state) {
    auto demo = std::make_unique<started_b>();
    for (auto _ : state) {
        advance_band(demo->p.band);
        clear_and_draw_band(demo->p.band, demo->p.stripes, demo->d);
        benchmark::ClobberMemory();
    }
}
void BM_part_sprite(benchmark::State& state) {
    auto demo = std::make_unique<started_b>();
    for (auto _ : state) {
        draw_sprite_frame(demo->p, demo->p.shown_frame, demo->p.sprite_x, demo->p.sprite_y);
        benchmark::ClobberMemory();
    }
}
void BM_part_particles(benchmark::State& state) {
    auto demo = std::make_unique<started_b>();
    for (auto _ : state) {
        step_particles(demo->p.particles, demo->d);
        benchmark::ClobberMemory();
    }
}

// The floor of a pass: the page cleared by one memset, the band as 350
// memsets of 214 bytes, the sprite as its rows of masked copies and the
// particles as 200 reads and writes, into the two pages in turn.
struct floor_work {
    std::array<page, page_count> pages{};
    int active = 0;
    int sprite_w = 0, sprite_h = 0, sprite_x = 0, sprite_y = 0;
    std::vector<std::uint8_t> colours, mask; // the sprite's, row by row
    std::array<int, particle_count> particles{};

    template <std::size_t W, std::size_t H>
    floor_work(const sprite_picture<W, H>& image, int x, int y) : sprite_w(W), sprite_h(H), sprite_x(x), sprite_y(y) {
        for (std::size_t row = 0; row < H; ++row)
            for (std::size_t column = 0; column < W; ++column) {
                const float c = image[column][row];
                colours.push_back(static_cast<std::uint8_t>(round_to_int(c) & 15));
                mask.push_back(c != 0 ? 0xFF : 0);
            }
        for (int k = 0; k < particle_count; ++k)
            particles[k] = (k * 7919) % (page_width * page_height);
    }
};

void floor_pass(floor_work& f) {
    f.active ^= 1;
    std::uint8_t* p = f.pages[f.active].data();
    std::memset(p, 0, sizeof(page));
    for (int y = 0; y < page_height; ++y)
        std::memset(p + y * page_width + 213, 1 + y % 15, 214);
    for (int row = 0; row < f.sprite_h; ++row) {
        std::uint8_t* dst = p + (f.sprite_y + row) * page_width + f.sprite_x;
        const std::uint8_t* src = &f.colours[row * f.sprite_w];
        const std::uint8_t* m = &f.mask[row * f.sprite_w];
        int x = 0;
        for (; x + 8 <= f.sprite_w; x += 8) {
            std::uint64_t d8, s8, m8;
            std::memcpy(&d8, dst + x, 8);
            std::memcpy(&s8, src + x, 8);
            std::memcpy(&m8, m + x, 8);
            d8 = (s8 & m8) | (d8 & ~m8);
            std::memcpy(dst + x, &d8, 8);
        }
        for (; x < f.sprite_w; ++x)
            dst[x] = static_cast<std::uint8_t>((src[x] & m[x]) | (dst[x] & ~m[x]));
    }
    for (int& at : f.particles) {
        if (p[at] == 0) p[at] = 3;
        at = (at + 2 * page_width) % (page_width * page_height);
    }
    benchmark::ClobberMemory();
}

void BM_floor_a(benchmark::State& state) {
    auto demo = std::make_unique<started_a>();
    auto f = std::make_unique<floor_work>(demo->p.sprite_image, 267, 110);
    for (auto _ : state)
        floor_pass(*f);
}

void BM_floor_b(benchmark::State& state) {
    auto demo = std::make_unique<started_b>();
    auto f = std::make_unique<floor_work>(demo->p.frame_table[0], 307, 161);
    for (auto _ : state)
        floor_pass(*f);
}

// A display in graphics mode on a backend that shows nothing.
struct canvas {
    headless_backend platform{fixed_clock};
    display d{platform};
    canvas() { set_graphics_mode(d); }
};

template <class Draw> void run_primitive(benchmark::State& state, Draw draw) {
    auto c = std::make_unique<canvas>();
    for (auto _ : state) {
        draw(c->d);
        benchmark::ClobberMemory();
    }
}

void BM_line_long(benchmark::State& s) {
    run_primitive(s, [](display& d) { draw_line(d, 0, 0, 639, 349, 5); });
}
void BM_line_short(benchmark::State& s) {
    run_primitive(s, [](display& d) { draw_line(d, 100, 100, 112, 104, 5); });
}
void BM_line_horizontal(benchmark::State& s) {
    run_primitive(s, [](display& d) { draw_line(d, -10, 200, 700, 200, 5); });
}
void BM_line_vertical(benchmark::State& s) {
    run_primitive(s, [](display& d) { draw_line(d, 300, -10, 300, 400, 5); });
}
void BM_box(benchmark::State& s) {
    run_primitive(s, [](display& d) { draw_line(d, 50, 40, 590, 310, 5, line_form::box); });
}
void BM_filled_box(benchmark::State& s) {
    run_primitive(s, [](display& d) { draw_line(d, 50, 40, 590, 310, 5, line_form::filled_box); });
}
void BM_ellipse(benchmark::State& s) {
    run_primitive(s, [](display& d) { draw_circle(d, 320, 175, 200, 5); });
}
void BM_arc(benchmark::State& s) {
    const arc_angles half{0, std::numbers::pi_v<float>};
    run_primitive(s, [&](display& d) { draw_circle(d, 320, 175, 200, 5, half); });
}
void BM_fill_large(benchmark::State& s) {
    // The whole page, in alternate colours so each fill paints it all.
    int k = 0;
    run_primitive(s, [&](display& d) {
        set_colour(d, 1 + (k++ & 1));
        flood_fill(d, 320, 175);
    });
}
void BM_fill_small(benchmark::State& s) {
    // The inside of a 20 x 20 outline, cleared again before each fill.
    run_primitive(s, [](display& d) {
        draw_line(d, 100, 100, 121, 121, 5, line_form::box);
        draw_line(d, 101, 101, 120, 120, 0, line_form::filled_box);
        set_colour(d, 5);
        flood_fill(d, 110, 110);
    });
}

template <class Blit> void run_sprite(benchmark::State& state, Blit blit) {
    auto demo = std::make_unique<started_a>();
    for (auto _ : state) {
        blit(demo->p);
        benchmark::ClobberMemory();
    }
}
void BM_sprite_unclipped(benchmark::State& s) {
    run_sprite(s, [](demo_a& p) {
        p.sprite_x = 267, p.sprite_y = 110;
        draw_sprite(p);
    });
}
void BM_sprite_clipped(benchmark::State& s) {
    run_sprite(s, [](demo_a& p) {
        p.sprite_x = -50, p.sprite_y = 300;
        draw_sprite(p);
    });
}
void BM_sprite_entry_by_entry(benchmark::State& s) {
    // The blit the runs replace, the tests' reference, where the unclipped one draws.
    run_sprite(s, [](demo_a& p) { plain_blit(p.screen, p.sprite_image, 267, 110); });
}

// The window's present into a window surface of w x h (args), in the
// window's pixel format under X11, against its floor: a picture of the
// letterbox's size, prepared once, copied into the letterbox (one memcpy a
// row, or one for all where the rows are contiguous), which is all a
// present of a finished picture has to do. The bars are drawn once per
// layout, so neither counts them.
struct window_surface {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface;
    explicit window_surface(int w = 1280, int h = 960)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888), SDL_FreeSurface) {}
};

void BM_present_surface_page(benchmark::State& state) {
    auto demo = std::make_unique<started_a>();
    window_surface out(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    sdl2_presenter presenter;
    // The two pages in turn: every row differs, as when animating.
    for (auto _ : state) {
        demo->d.visible_page ^= 1;
        presenter.draw(demo->d, false, false, out.surface.get());
        benchmark::ClobberMemory();
    }
}

struct present_floor_work {
    window_surface out;
    spread_math::area box;
    std::vector<std::uint32_t> prepared;
    present_floor_work(int w, int h)
        : out(w, h), box(spread_math::letterbox({w, h})), prepared(std::size_t(box.w) * box.h, 0xAA5500u) {}
    void copy() {
        const std::size_t row_bytes = std::size_t(box.w) * 4, pitch = out.surface->pitch;
        auto* first = static_cast<std::uint8_t*>(out.surface->pixels) + box.y * pitch + std::size_t(box.x) * 4;
        if (row_bytes == pitch) {
            std::memcpy(first, prepared.data(), prepared.size() * 4);
        } else {
            for (int y = 0; y < box.h; ++y)
                std::memcpy(first + y * pitch, prepared.data() + std::size_t(y) * box.w, row_bytes);
        }
        benchmark::ClobberMemory();
    }
};

void BM_present_surface_floor(benchmark::State& state) {
    present_floor_work f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        f.copy();
}

void BM_present_surface_title_blink(benchmark::State& state) {
    auto c = std::make_unique<canvas>();
    c->d.mode = screen_mode::text;
    print_text(c->d, "Press <Space> to start demo!");
    window_surface out;
    sdl2_presenter presenter;
    bool cursor = false;
    for (auto _ : state)
        presenter.draw(c->d, cursor = !cursor, false, out.surface.get());
}

// How much of the shown picture changes from one tick to the next while a
// demo animates: page rows with any change, and the columns between the
// leftmost and rightmost change. Decides whether presenting only the changed
// part pays.
struct change_figures {
    double rows = 0, columns = 0;
};
template <class Started, class Pass> change_figures measure_changes(Pass pass) {
    auto demo = std::make_unique<Started>();
    auto before = std::make_unique<page>();
    change_figures f;
    constexpr int passes = 200;
    for (int i = 0; i < passes; ++i) {
        *before = demo->d.pages[demo->d.visible_page];
        pass(demo->p);
        const page& now = demo->d.pages[demo->d.visible_page];
        int left = page_width, right = -1;
        for (int y = 0; y < page_height; ++y) {
            bool changed = false;
            for (int x = 0; x < page_width; ++x)
                if (now[y * page_width + x] != (*before)[y * page_width + x]) {
                    changed = true;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            f.rows += changed;
        }
        f.columns += right >= left ? right - left + 1 : 0;
    }
    f.rows /= passes;
    f.columns /= passes;
    return f;
}

// The run the recorder benchmark records (clock 1000, its keys), as
// demo_record runs it headless; look(pass, display) after each pass.
template <class Look> void run_recorded(int passes, Look look) {
    scripted_backend platform(1000);
    platform.keys_during_passes = {{5, "6"}, {6, "6"}, {7, "8"}, {9, "4"}, {12, "9"}};
    display d(platform);
    push_key(d, " ");
    demo_a program(d);
    start_demo(program);
    for (int pass = 0; pass < passes; ++pass) {
        platform.pass = pass;
        run_pass(program);
        look(pass, d);
    }
}

// The GIF's floor: giflib's LZW coding alone of the 1280 x 960 frames of a
// recorded run (each pass's changed rectangle, rows already scaled and
// marked transparent where unchanged), on one thread into no file. Nothing
// a GIF of those frames writes can cost less on one core.
void BM_gif_lzw_floor(benchmark::State& state) {
    constexpr int w = 1280, h = 960, frames = 300;
    std::vector<page> shown(frames + 1);
    run_recorded(frames, [&](int pass, const display& d) { shown[pass + 1] = d.pages[d.visible_page]; });
    struct prepared {
        int left, top, width, height;
        std::vector<GifPixelType> pixels;
    };
    std::vector<prepared> coded;
    for (int f = 1; f <= frames; ++f) {
        int l = page_width, r = -1, t = page_height, b = -1;
        for (int y = 0; y < page_height; ++y)
            for (int x = 0; x < page_width; ++x)
                if (shown[f][y * page_width + x] != shown[f - 1][y * page_width + x])
                    l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = y;
        if (r < 0) continue;
        prepared p{2 * l, (t * h + page_height - 1) / page_height, 2 * (r - l + 1), 0, {}};
        p.height = ((b + 1) * h + page_height - 1) / page_height - p.top;
        for (int y = p.top; y < p.top + p.height; ++y)
            for (int x = p.left; x < p.left + p.width; ++x) {
                const int i = (y * page_height / h) * page_width + x / 2;
                p.pixels.push_back(shown[f][i] == shown[f - 1][i] ? 16 : shown[f][i]);
            }
        coded.push_back(std::move(p));
    }
    const auto discard = [](GifFileType*, const GifByteType*, int n) { return n; };
    GifColorType colours[32] = {};
    for (auto _ : state) {
        int code = 0;
        GifFileType* gif = EGifOpen(nullptr, discard, &code);
        ColorMapObject* map = GifMakeMapObject(32, colours);
        EGifPutScreenDesc(gif, w, h, 8, 0, map);
        GifFreeMapObject(map);
        for (prepared& p : coded) {
            EGifPutImageDesc(gif, p.left, p.top, p.width, p.height, false, nullptr);
            for (int y = 0; y < p.height; ++y)
                EGifPutLine(gif, &p.pixels[std::size_t(y) * p.width], p.width);
        }
        EGifCloseFile(gif, &code);
    }
    state.counters["passes_per_second"] =
        benchmark::Counter(double(frames) * state.iterations(), benchmark::Counter::kIsRate);
}

// The pictures of run_recorded's run: each pass's page as demo_record
// writes it to pass-NNNNN.png, the page the pass drew.
std::vector<page> recorded_pages(int passes) {
    std::vector<page> drawn(passes);
    run_recorded(passes, [&](int pass, const display& d) { drawn[pass] = d.pages[d.active_page]; });
    return drawn;
}

// The PNG pictures' floor: libpng with its defaults writing the pages as the
// recorder's 4-bit indexed pictures, the same bytes, each to its own file
// named as the recorder names it in a fresh folder (fopen, write, fclose; no
// sync), on one thread: files 0 to n - 1, page k % pages.size() in file k.
void write_png_floor(const std::string& folder, const std::vector<page>& pages, int n) {
    png_color palette[16];
    for (int i = 0; i < 16; ++i)
        palette[i] = {static_cast<png_byte>(standard_palette[i] >> 16), static_cast<png_byte>(standard_palette[i] >> 8),
                      static_cast<png_byte>(standard_palette[i])};
    for (int k = 0; k < n; ++k) {
        const page& pixels = pages[std::size_t(k) % pages.size()];
        char name[64];
        std::snprintf(name, sizeof name, "/pass-%05d.png", k);
        std::FILE* file = std::fopen((folder + name).c_str(), "wb");
        if (file == nullptr) return;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_set_IHDR(png, info, page_width, page_height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, palette, 16);
        png_write_info(png, info);
        png_set_packing(png);
        for (int y = 0; y < page_height; ++y)
            png_write_row(png, const_cast<png_bytep>(&pixels[y * page_width]));
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
    }
}

// A fresh folder under /tmp, removed with what it holds when done.
struct scratch_folder {
    std::string path;
    scratch_folder() {
        char name[] = "/tmp/frame_bench.XXXXXX";
        if (mkdtemp(name)) path = name;
    }
    ~scratch_folder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

// The floor of the recorder's --out: the same 1000 pictures, timed from the
// first file to the last, in passes a second.
void BM_png_floor(benchmark::State& state) {
    constexpr int passes = 1000;
    const std::vector<page> drawn = recorded_pages(passes);
    double seconds = 0;
    for (auto _ : state) {
        scratch_folder folder;
        if (folder.path.empty()) {
            state.SkipWithError("cannot make a temporary folder");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        write_png_floor(folder.path, drawn, passes);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    state.counters["passes_per_second"] = passes / seconds;
}

// The recorder as a user runs it, recording the run of recorded_pages into
// folder: with what = "out" its pictures and trace, "gif" a GIF, "gif1280" a
// GIF at 1280 x 960, anything else nothing but the trace, to /dev/null.
std::string recorder_command(const std::string& what, int passes, const std::string& folder) {
    std::string command = std::string(DEMO_RECORD) + " a --clock 1000 --keys \"space 5:6 6:6 7:8 9:4 12:9\" --passes " +
                          std::to_string(passes);
    if (what == "out")
        command += " --out " + folder + "/run";
    else if (what == "gif")
        command += " --gif " + folder + "/run.gif";
    else if (what == "gif1280")
        command += " --gif " + folder + "/run.gif --gif-size 1280x960";
    return command;
}

// The built demo_record, timed from start to exit, writing into a fresh folder.
void BM_record(benchmark::State& state, const char* what, int passes) {
    scratch_folder folder;
    if (folder.path.empty()) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::string command = recorder_command(what, passes, folder.path) + " >/dev/null";
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const auto end = std::chrono::steady_clock::now();
        if (status != 0) state.SkipWithError("demo_record failed");
        seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
    }
    state.counters["passes_per_second"] = passes / seconds;
}

// The work of a counted row (see count_instructions), n times after its
// set-up: what --count=WHAT:N runs.
int run_counted(const std::string& what, int n) {
    int w = 0, h = 0;
    if (what == "demo_a") {
        auto demo = std::make_unique<started_a>();
        for (int i = 0; i < n; ++i)
            run_pass(demo->p);
    } else if (what == "demo_b") {
        auto demo = std::make_unique<started_b>();
        for (int i = 0; i < n; ++i)
            run_pass(demo->p);
    } else if (what == "floor_a") {
        auto demo = std::make_unique<started_a>();
        auto f = std::make_unique<floor_work>(demo->p.sprite_image, 267, 110);
        for (int i = 0; i < n; ++i)
            floor_pass(*f);
    } else if (what == "floor_b") {
        auto demo = std::make_unique<started_b>();
        auto f = std::make_unique<floor_work>(demo->p.frame_table[0], 307, 161);
        for (int i = 0; i < n; ++i)
            floor_pass(*f);
    } else if (what == "png_floor") {
        const std::vector<page> drawn = recorded_pages(100);
        scratch_folder folder;
        write_png_floor(folder.path, drawn, n);
    } else if (std::sscanf(what.c_str(), "present/%d/%d", &w, &h) == 2) {
        auto demo = std::make_unique<started_a>();
        window_surface out(w, h);
        sdl2_presenter presenter;
        for (int i = 0; i < n; ++i) {
            demo->d.visible_page ^= 1;
            presenter.draw(demo->d, false, false, out.surface.get());
        }
    } else if (std::sscanf(what.c_str(), "present_floor/%d/%d", &w, &h) == 2) {
        present_floor_work f(w, h);
        for (int i = 0; i < n; ++i)
            f.copy();
    } else {
        return 2;
    }
    return 0;
}

// Instructions a repetition of the work takes, as Valgrind's cachegrind
// counts them: the same on every run, however loaded the machine. Two runs of
// a command that differ only in how many times they repeat the work
// (command(n, folder), folder a fresh one for the run's files); the
// difference over the repetitions leaves out the start and the set-up. NAN
// without Valgrind. Valgrind counts each step of a repeated string
// instruction (rep movsb, rep stosb) as one, so the C library is told to
// copy and fill with vector loops instead; and Valgrind's processor has no
// AVX-512, so routines that pick their form at start count as AVX2 ones.
template <class Command> double count_command_instructions(Command command, int few, int many) {
    auto total = [&](int n) -> double {
        scratch_folder folder;
        if (folder.path.empty()) return NAN;
        const std::string line = "GLIBC_TUNABLES=glibc.cpu.x86_rep_movsb_threshold=1099511627776:"
                                 "glibc.cpu.x86_rep_stosb_threshold=1099511627776 "
                                 "valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null 2>&1 " +
                                 command(n, folder.path);
        FILE* p = popen(line.c_str(), "r");
        if (p == nullptr) return NAN;
        double refs = NAN;
        char text[512];
        while (std::fgets(text, sizeof text, p)) {
            const char* at = std::strstr(text, "I   refs:");
            if (at == nullptr) at = std::strstr(text, "I refs:");
            if (at == nullptr) continue;
            std::string digits;
            for (const char* c = std::strchr(at, ':') + 1; *c; ++c)
                if (*c >= '0' && *c <= '9') digits += *c;
            if (!digits.empty()) refs = std::stod(digits);
        }
        return pclose(p) == 0 ? refs : NAN;
    };
    return (total(many) - total(few)) / (many - few);
}

// The same for a row of run_counted, run by this program.
double count_instructions(const std::string& what, int few, int many) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return NAN;
    self[length] = 0;
    return count_command_instructions(
        [&](int n, const std::string&) { return std::string(self) + " --count=" + what + ":" + std::to_string(n); },
        few, many);
}

// The summary: each row's time (the median of its repetitions where it has
// them) beside its floor or target.
class summary_reporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal: a reporter of one's own does not follow
    // --benchmark_color.
    summary_reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        // Each repetition kept, in the order run, for the spread of the
        // ratios; only the aggregates shown where there are repetitions.
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) shown.push_back(run);
            if (run.run_type == Run::RT_Iteration && run.repetitions > 1) {
                const std::string& args = run.run_name.args;
                const std::string name = run.run_name.function_name + (args.empty() ? "" : "/" + args);
                repetitions_[name].push_back(run.GetAdjustedRealTime() * unit_ns(run.time_unit));
            }
        }
        ConsoleReporter::ReportRuns(shown);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const std::string& args = run.run_name.args;
            const std::string name = run.run_name.function_name + (args.empty() ? "" : "/" + args);
            result& r = results_[name];
            r.ns = run.GetAdjustedRealTime() * unit_ns(run.time_unit);
            auto rate = run.counters.find("passes_per_second");
            if (rate != run.counters.end()) r.rate = rate->second;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        auto& out = GetOutputStream();
        char line[200];
        out << "\nSummary (medians of repeated runs where there are repetitions)\n";
        std::snprintf(line, sizeof line, "%-44s %12s %12s %8s  %s\n", "", "time", "floor", "ratio", "target");
        out << line;
        auto pass_row = [&](const char* label, const char* pass, const char* floor) {
            const double t = ns(pass), f = ns(floor);
            const auto [low, high] = ratio_spread(pass, floor);
            std::snprintf(line, sizeof line, "%-44s %9.2f us %9.2f us %7.2fx  (%.2f-%.2fx)\n", label, t / 1000,
                          f / 1000, t / f, low, high);
            out << line;
        };
        pass_row("demo_a pass, headless", "BM_demo_a_pass", "BM_floor_a");
        pass_row("demo_b pass, headless", "BM_demo_b_pass", "BM_floor_b");
        std::snprintf(line, sizeof line, "%-44s %.2f us band, %.2f us sprite, %.2f us particles\n",
                      "  demo_b's pass in parts", ns("BM_part_band") / 1000, ns("BM_part_sprite") / 1000,
                      ns("BM_part_particles") / 1000);
        out << line;
        auto time_row = [&](const char* label, const char* name, double target_ms) {
            const double t = ns(name);
            if (target_ms > 0)
                std::snprintf(line, sizeof line, "%-44s %9.3f ms %12s %8s  < %.1f ms: %s\n", label, t / 1e6, "", "",
                              target_ms, t / 1e6 < target_ms ? "met" : "not met");
            else
                std::snprintf(line, sizeof line, "%-44s %9.3f ms\n", label, t / 1e6);
            out << line;
        };
        for (const auto& [w, h] : window_sizes) {
            const std::string args = "/" + std::to_string(w) + "/" + std::to_string(h);
            const double t = ns("BM_present_surface_page" + args), f = ns("BM_present_surface_floor" + args);
            const auto [low, high] = ratio_spread("BM_present_surface_page" + args, "BM_present_surface_floor" + args);
            std::snprintf(line, sizeof line, "%-44s %9.3f ms %9.3f ms %7.2fx  (%.2f-%.2fx)\n",
                          ("present into the window surface, " + std::to_string(w) + "x" + std::to_string(h)).c_str(),
                          t / 1e6, f / 1e6, t / f, low, high);
            out << line;
        }
        time_row("present into the window surface: a blink", "BM_present_surface_title_blink", 0);
        for (const auto& [label, f] : {std::pair{"demo_a", measure_changes<started_a>(run_a)},
                                       std::pair{"demo_b", measure_changes<started_b>(run_b)}}) {
            std::snprintf(line, sizeof line, "%-44s %.1f of 350 rows, %.1f of 640 columns\n",
                          (std::string("changed per tick, ") + label).c_str(), f.rows, f.columns);
            out << line;
        }
        auto rate_row = [&](const char* label, const char* name, double target) {
            const double r = rate(name);
            if (target > 0)
                std::snprintf(line, sizeof line, "%-44s %9.0f passes/s %24s >= %.0f: %s\n", label, r, "", target,
                              r >= target ? "met" : "not met");
            else
                std::snprintf(line, sizeof line, "%-44s %9.0f passes/s\n", label, r);
            out << line;
        };
        rate_row("demo_record a, no pictures", "BM_record/none", 2000);
        rate_row("demo_record a --out (PNGs and trace)", "BM_record/out", 200);
        rate_row("  floor: libpng writing its pictures, 1 thread", "BM_png_floor", 0);
        {
            // Both take the same 1000 passes, so the rates' ratio is that of
            // the times, the other way round.
            const double r = rate("BM_record/out") / rate("BM_png_floor");
            const auto [low, high] = ratio_spread("BM_png_floor", "BM_record/out");
            std::snprintf(line, sizeof line,
                          "%-44s %9.2fx the one-thread floor's rate (%.2f-%.2fx, %u workers)  >= 0.8x: %s\n", "  --out",
                          r, low, high, std::clamp(std::thread::hardware_concurrency(), 1u, 4u),
                          r >= 0.8 ? "met" : "not met");
            out << line;
        }
        rate_row("demo_record a --gif (640x480)", "BM_record/gif", 0);
        rate_row("demo_record a --gif --gif-size 1280x960", "BM_record/gif1280", 400);
        rate_row("  floor: giflib's LZW of its frames, 1 thread", "BM_gif_lzw_floor", 0);
        std::snprintf(line, sizeof line, "%-44s %9.2fx the one-thread floor's rate (%u workers)\n", "  1280x960 GIF",
                      rate("BM_record/gif1280") / rate("BM_gif_lzw_floor"),
                      std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
        out << line;

        out << "\nInstructions a repetition (Valgrind's count: the same on every run), against the floor's\n";
        auto print_count = [&](const std::string& label, double t, double f, double target) {
            if (std::isnan(t) || std::isnan(f)) {
                std::snprintf(line, sizeof line, "%-44s (no count: is valgrind installed?)\n", label.c_str());
            } else if (target > 0) {
                std::snprintf(line, sizeof line, "%-44s %12.0f %12.0f %7.2fx  <= %.1fx: %s\n", label.c_str(), t, f,
                              t / f, target, t / f <= target ? "met" : "not met");
            } else {
                std::snprintf(line, sizeof line, "%-44s %12.0f %12.0f %7.2fx\n", label.c_str(), t, f, t / f);
            }
            out << line;
        };
        std::snprintf(line, sizeof line, "%-44s %12s %12s %8s\n", "", "work", "floor", "ratio");
        out << line;
        auto count_row = [&](const std::string& label, const std::string& work, const std::string& floor, int few,
                             int many, double target) {
            print_count(label, count_instructions(work, few, many), count_instructions(floor, few, many), target);
        };
        count_row("demo_a pass, headless", "demo_a", "floor_a", 100, 1100, 1.3);
        count_row("demo_b pass, headless", "demo_b", "floor_b", 100, 1100, 1.3);
        for (const auto& [w, h] : window_sizes) {
            const std::string args = "/" + std::to_string(w) + "/" + std::to_string(h);
            count_row("present into the window surface, " + std::to_string(w) + "x" + std::to_string(h),
                      "present" + args, "present_floor" + args, 2, 6, 0);
        }
        // The recorder's process, less its start, against libpng writing the
        // same pictures: the work of a pass, its picture and trace line.
        print_count(
            "demo_record a --out, a pass",
            count_command_instructions(
                [](int n, const std::string& folder) { return recorder_command("out", n, folder) + " >/dev/null"; }, 10,
                60),
            count_instructions("png_floor", 10, 60), 0);
    }

  private:
    struct result {
        double ns = 0;
        double rate = 0;
    };
    static double unit_ns(benchmark::TimeUnit u) {
        switch (u) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        default:
            return 1;
        }
    }
    double ns(const std::string& name) const {
        auto it = results_.find(name);
        return it == results_.end() ? NAN : it->second.ns;
    }
    double rate(const std::string& name) const {
        for (const auto& [key, r] : results_)
            if (key.rfind(name, 0) == 0) return r.rate;
        return NAN;
    }
    // The lowest and highest ratio of a repetition of work to the floor's
    // repetition of the same number: interleaved, each pair ran close
    // together.
    std::pair<double, double> ratio_spread(const std::string& work, const std::string& floor) const {
        auto w = repetitions_.find(work), f = repetitions_.find(floor);
        if (w == repetitions_.end() || f == repetitions_.end()) return {NAN, NAN};
        double low = INFINITY, high = 0;
        for (std::size_t i = 0; i < std::min(w->second.size(), f->second.size()); ++i) {
            low = std::min(low, w->second[i] / f->second[i]);
            high = std::max(high, w->second[i] / f->second[i]);
        }
        return {low, high};
    }
    std::map<std::string, result> results_;
    std::map<std::string, std::vector<double>> repetitions_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], "--count=", 8) == 0) {
        const std::string what = argv[1] + 8;
        const std::size_t colon = what.rfind(':');
        if (colon == std::string::npos) return 2;
        return run_counted(what.substr(0, colon), std::atoi(what.c_str() + colon + 1));
    }
    constexpr int repetitions = 9;
    for (auto* b : {benchmark::RegisterBenchmark("BM_demo_a_pass", BM_demo_a_pass),
                    benchmark::RegisterBenchmark("BM_floor_a", BM_floor_a),
                    benchmark::RegisterBenchmark("BM_demo_b_pass", BM_demo_b_pass),
                    benchmark::RegisterBenchmark("BM_floor_b", BM_floor_b),
                    benchmark::RegisterBenchmark("BM_part_sprite", BM_part_sprite),
                    benchmark::RegisterBenchmark("BM_part_band", BM_part_band),
                    benchmark::RegisterBenchmark("BM_part_particles", BM_part_particles)})
        b->Unit(benchmark::kMicrosecond)->Repetitions(repetitions)->MinTime(0.1);

    for (auto* b :
         {benchmark::RegisterBenchmark("BM_line_long", BM_line_long),
          benchmark::RegisterBenchmark("BM_line_short", BM_line_short),
          benchmark::RegisterBenchmark("BM_line_horizontal", BM_line_horizontal),
          benchmark::RegisterBenchmark("BM_line_vertical", BM_line_vertical),
          benchmark::RegisterBenchmark("BM_box", BM_box), benchmark::RegisterBenchmark("BM_filled_box", BM_filled_box),
          benchmark::RegisterBenchmark("BM_ellipse", BM_ellipse), benchmark::RegisterBenchmark("BM_arc", BM_arc),
          benchmark::RegisterBenchmark("BM_fill_large", BM_fill_large),
          benchmark::RegisterBenchmark("BM_fill_small", BM_fill_small),
          benchmark::RegisterBenchmark("BM_sprite_unclipped", BM_sprite_unclipped),
          benchmark::RegisterBenchmark("BM_sprite_clipped", BM_sprite_clipped),
          benchmark::RegisterBenchmark("BM_sprite_entry_by_entry", BM_sprite_entry_by_entry)})
        b->Unit(benchmark::kMicrosecond);

    for (const auto& [w, h] : window_sizes)
        for (auto* b : {benchmark::RegisterBenchmark("BM_present_surface_page", BM_present_surface_page),
                        benchmark::RegisterBenchmark("BM_present_surface_floor", BM_present_surface_floor)})
            b->Args({w, h})->Unit(benchmark::kMillisecond)->Repetitions(repetitions);
    benchmark::RegisterBenchmark("BM_present_surface_title_blink", BM_present_surface_title_blink)
        ->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("BM_gif_lzw_floor", BM_gif_lzw_floor)->Unit(benchmark::kMillisecond);
    // The pictures and their floor in interleaved repetitions, like the passes.
    for (auto* b : {benchmark::RegisterBenchmark("BM_png_floor", BM_png_floor),
                    benchmark::RegisterBenchmark("BM_record/out", BM_record, "out", 1000)})
        b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
    for (auto* b : {benchmark::RegisterBenchmark("BM_record/none", BM_record, "none", 20000),
                    benchmark::RegisterBenchmark("BM_record/gif", BM_record, "gif", 300),
                    benchmark::RegisterBenchmark("BM_record/gif1280", BM_record, "gif1280", 1000)})
        b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

    // Repetitions of different benchmarks interleaved, so a noisy moment of a
    // shared machine falls on passes and floors alike; arguments given on the
    // command line still win.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    argc = count;
    argv = args.data();
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    summary_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
