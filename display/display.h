// Display, keyboard and clock services of a PC-class machine: an 80 x 25 text
// screen, a 640 x 350 sixteen-colour graphics mode with two pages, a keyboard
// buffer and the 18.2 Hz system tick.
//
// The drawing core here is pure: it owns the pages, the text grid, the drawing
// colour, the key buffer and the random generator, and knows nothing of how
// they are shown. A backend (see backend.h) presents, delivers keys and tells
// the time.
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

// The text cursor is on this long, then off as long: the PC's hardware cursor
// blinks 8 frames on and 8 off at 60 Hz.
constexpr int cursor_blink_ms = 133;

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
    // Bumped whenever the text screen changes, the mode changes or another
    // page is shown, so a backend can present only when there is something new
    // to show. Drawing does not bump it: a page is shown by selecting it.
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

// One row's span for write_rows: columns x1 to x2, both included (x2 < x1
// is taken the other way round), in colour.
struct row_span {
    int x1;
    int x2;
    int colour;
};
// Writes rows 0 to count - 1 of the active page at once: row y is background
// but for spans[y]. Columns off the page are skipped, rows past the page are
// not written; colours as for set_pixel. The same pixels as clearing the rows
// and drawing each span as a line, in one call with nothing to round, clip
// more than once or look up per pixel.
void write_rows(display& d, const row_span* spans, int count, int background);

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

// Keyboard: never waits. "" when no key is waiting, else the oldest key: one
// character, or NUL and the scan code for an extended key.
std::string poll_key(display& d);
// Called by backends: a key typed into a full buffer is dropped.
void push_key(display& d, const std::string& key);

// Clock.
void wait_seconds(display& d, float s);
float clock_seconds(display& d);
// How many tick changes wait_seconds(s) waits for: s x ticks_per_second to
// nearest, 0 for a negative or NaN s, at most max_wait_ticks.
int ticks_for_seconds(float s);
constexpr int max_wait_ticks = 1 << 30;

// The tick count a reading of the local clock gives, and how long until it
// next changes. Every backend that reads a real clock comes through here.
struct tick_reading {
    int ticks;              // 0 to ticks_per_day - 1
    double seconds_to_next; // > 0, at most one tick and the 2.2 ms below
};
// The count goes back to 0 only at midnight: the day's last tick lasts until
// then (2.2 ms longer than the others, the day not being whole ticks) and on
// through a leap second (a reading from 86400 up), with no boundary ahead
// until the clock comes back to 0, so seconds_to_next is then one tick. A
// negative or NaN reading counts as midnight, +infinity as a leap second.
tick_reading read_tick_clock(double seconds_since_midnight);

// Random numbers, reproducible from the seed.
void seed_random(display& d, float s);
float next_random(display& d);

// Nearest whole number, ties to even, held to 16 bits.
int round_to_any_int(float x);
inline int round_to_int(float x) {
    // Nearly every value the programs pass is whole already; this part is
    // inline so the hot loops pay no call for it.
    if (x >= -32768.0f && x <= 32767.0f) {
        const int whole = static_cast<int>(x);
        if (static_cast<float>(whole) == x) return whole;
    }
    return round_to_any_int(x);
}

// The pixel services, inline: the particle loops call them hundreds of times
// a pass.
inline void set_pixel(display& d, float x, float y, int c) {
    const int px = round_to_int(x), py = round_to_int(y);
    if (px < 0 || px >= page_width || py < 0 || py >= page_height) return;
    d.pages[d.active_page][py * page_width + px] = static_cast<std::uint8_t>((c == drawing_colour ? d.colour : c) & 15);
}

// The active page's pixel at (x, y) for a routine that reads it and may write
// it back, rounding once: nullptr off the page. What it writes must be a
// colour number, 0 to 15.
inline std::uint8_t* pixel_on_page(display& d, float x, float y) {
    const int px = round_to_int(x), py = round_to_int(y);
    if (px < 0 || px >= page_width || py < 0 || py >= page_height) return nullptr;
    return &d.pages[d.active_page][py * page_width + px];
}

// The colour a drawing call with colour c draws in: c, or the drawing colour.
inline int drawn_colour(const display& d, int c) { return (c == drawing_colour ? d.colour : c) & 15; }

inline int get_pixel(const display& d, float x, float y) {
    const int px = round_to_int(x), py = round_to_int(y);
    if (px < 0 || px >= page_width || py < 0 || py >= page_height) return -1;
    return d.pages[d.active_page][py * page_width + px];
}
float floor_value(float x);

// Returns the display to the text screen and ends the program.
[[noreturn]] void end_program(display& d);

// The 16 standard colours as 0xRRGGBB, indexed by colour number.
extern const std::array<std::uint32_t, 16> standard_palette;

// The picture the screen shows now, as colour numbers: the visible page in
// graphics mode, or the text screen drawn with the 8 x 14 font (light grey on
// black) in text mode. The text cursor is drawn when show_cursor is set.
void render_screen(const display& d, page& out, bool show_cursor);
// The same picture without a copy in graphics mode: the visible page itself,
// or the text screen drawn into scratch.
const page& screen_picture(const display& d, page& scratch, bool show_cursor);
// A picture in a backend's 32-bit pixels through a 16-entry palette, each
// pixel repeated kx times along its row and each row ky times: out receives
// page_height * ky rows of page_width * kx pixels, pitch bytes apart.
void expand_picture(const page& picture, const std::array<std::uint32_t, 16>& palette, int kx, int ky, void* out,
                    int pitch);
// The text screen as 25 lines of 80 characters.
std::string text_screen_lines(const display& d);
