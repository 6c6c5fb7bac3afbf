// Display, keyboard and clock services of a PC-class machine: an 80 x 25 text
// screen, a 640 x 350 sixteen-colour graphics mode with two pages, a keyboard
// buffer and the 18.2 Hz system tick. This is what the programs call, in the
// order: text screen, graphics mode and pages, drawing, keyboard, clock,
// random numbers, rounding, the end.
//
// The drawing core here is pure: it owns the pages, the text grid, the drawing
// colour, the key buffer and the random generator, and knows nothing of how
// they are shown. A platform implements the seam in backend.h: it presents,
// delivers keys and tells the time.
//
// Numbers arrive as the programs hold them, single-precision values; every
// coordinate passes through round_to_int and pixels off the page are skipped.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

class backend;

constexpr int page_width = 640;
constexpr int page_height = 350;
constexpr int page_count = 2;
constexpr int text_columns = 80;
constexpr int text_rows = 25;

constexpr double ticks_per_second = 18.20648193359375;
constexpr double seconds_per_tick = 0.05492549321979919;
constexpr int ticks_per_day = 1573040; // the tick count starts again at 0 after this

// Passed as a colour, it means "the drawing colour".
constexpr int drawing_colour = -1;
constexpr float default_aspect = 0.73f;

constexpr char escape_key[] = "\x1b";
constexpr int key_buffer_size = 15;

enum class line_form { line, box, filled_box };
enum class screen_mode { text, graphics };

// Both angles of an arc, in radians: 0 points right, pi/2 up, drawn
// counterclockwise from start to end.
struct arc_angles {
    float start;
    float end;
};

// Thrown by end_program; the program's outermost frame catches it.
struct program_ended {};

using page = std::array<std::uint8_t, page_width * page_height>;

struct text_cell_grid {
    std::array<char, text_columns * text_rows> cells;
    int cursor_row;    // 1 to 25
    int cursor_column; // 1 to 80
};

struct display {
    explicit display(backend& b);

    backend* platform;
    screen_mode mode = screen_mode::text;
    std::array<page, page_count> pages{};
    int active_page = 0;
    int visible_page = 0;
    int colour = 15;
    text_cell_grid text{};
    // Bumped whenever what the screen shows changes at once: the text screen,
    // the mode, the pages selected, or a clear of the visible page. A backend
    // presents only when it moved. Drawing does not bump it, not even on the
    // visible page: the programs draw on the hidden one and show it by
    // selecting it.
    std::uint64_t version = 0;

    // The keyboard buffer: a ring of key_buffer_size key texts.
    std::array<std::string, key_buffer_size> keys;
    int key_first = 0;
    int key_count = 0;

    std::mt19937 generator;
    std::vector<std::int32_t> fill_stack; // reserved once, used by flood_fill
};

// Text screen. clear_screen also clears the active page in graphics mode.
void clear_screen(display& d);
void set_text_cursor(display& d, float row, float column);
void print_text(display& d, const std::string& s);
void print_tab(display& d, float column);
void print_newline(display& d);

// Graphics mode and pages. Both set the drawing colour to 15 and show the
// visible page at once.
void set_graphics_mode(display& d);
void select_pages(display& d, float active, float visible);

// Drawing on the active page. Colours are 0 to 15; drawing_colour stands for
// the current drawing colour. End points are included.
void set_colour(display& d, float c);
inline void set_pixel(display& d, float x, float y, int c = drawing_colour);
void draw_line(display& d, float x1, float y1, float x2, float y2, int c = drawing_colour,
               line_form form = line_form::line);
// An ellipse, or the arc between two angles. With aspect below 1 the x radius
// is r and the y radius r * aspect; otherwise the y radius is r and the x
// radius r / aspect. Each radius is rounded, 0 counting as 1.
void draw_circle(display& d, float x, float y, float r, int c = drawing_colour,
                 std::optional<arc_angles> arc = std::nullopt, float aspect = default_aspect);
// Paints the pixels 4-connected to (x, y) that are not of the drawing colour.
void flood_fill(display& d, float x, float y);
// The colour at (x, y) of the active page, or -1 off the page.
inline int get_pixel(const display& d, float x, float y);

// Keyboard: never waits. "" when no key is waiting, else the oldest key: one
// character, or NUL and the scan code for an extended key.
std::string poll_key(display& d);

// Clock. wait_seconds waits for ticks_for_seconds(s) changes of the tick
// count: s x ticks_per_second to nearest, 0 for a negative or NaN s, at most
// max_wait_ticks.
void wait_seconds(display& d, float s);
float clock_seconds(display& d);
int ticks_for_seconds(float s);
constexpr int max_wait_ticks = 1 << 30;

// Random numbers, reproducible from the seed; next_random is in [0, 1).
void seed_random(display& d, float s);
float next_random(display& d);

// Nearest whole number, ties to even, held to 16 bits.
inline int round_to_int(float x);
float floor_value(float x);

// Returns the display to the text screen and ends the program.
[[noreturn]] void end_program(display& d);

// The faster forms the shared routines draw with: the same pixels as the
// services above, in fewer calls.

// A picture's opaque pixels as runs along its rows, made once and drawn many
// times. Runs are in the order their pixels were added; colours are 0 to 15.
struct pixel_runs {
    struct run {
        int row;
        int column;
        int length;
        int first; // index of the run's first colour in colours
    };
    std::vector<run> runs;
    std::vector<std::uint8_t> colours;
};
// Adds the opaque pixel at (column, row) of the picture; a pixel right of the
// one added last, on its row, extends that run.
void add_run_pixel(pixel_runs& r, int column, int row, int colour);
// Copies the runs onto the active page with the picture's top-left pixel at
// (x, y), clipping each run once.
void draw_pixel_runs(display& d, const pixel_runs& r, int x, int y);

// The active page's pixel at (x, y) for a routine that reads it and may write
// it back, rounding once: nullptr off the page. What it writes must be a
// colour number, 0 to 15.
inline std::uint8_t* pixel_on_page(display& d, float x, float y);
// The colour a drawing call with colour c draws in: c, or the drawing colour.
inline std::uint8_t drawn_colour(const display& d, int c) {
    return static_cast<std::uint8_t>((c == drawing_colour ? d.colour : c) & 15);
}

// The inline services: the particle loops call them hundreds of times a pass,
// and nearly every value passed is whole already, so rounding it costs a
// compare.
int round_to_any_int(float x);
inline int round_to_int(float x) {
    if (x >= -32768.0f && x <= 32767.0f) {
        const int whole = static_cast<int>(x);
        if (static_cast<float>(whole) == x) return whole;
    }
    return round_to_any_int(x);
}

inline void set_pixel(display& d, float x, float y, int c) {
    const int px = round_to_int(x), py = round_to_int(y);
    if (px < 0 || px >= page_width || py < 0 || py >= page_height) return;
    d.pages[d.active_page][py * page_width + px] = drawn_colour(d, c);
}

inline std::uint8_t* pixel_on_page(display& d, float x, float y) {
    const int px = round_to_int(x), py = round_to_int(y);
    if (px < 0 || px >= page_width || py < 0 || py >= page_height) return nullptr;
    return &d.pages[d.active_page][py * page_width + px];
}

inline int get_pixel(const display& d, float x, float y) {
    const int px = round_to_int(x), py = round_to_int(y);
    if (px < 0 || px >= page_width || py < 0 || py >= page_height) return -1;
    return d.pages[d.active_page][py * page_width + px];
}
