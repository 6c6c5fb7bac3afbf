// Text screen, modes and pages, keyboard buffer, clock, random numbers and the
// screen picture that backends show.
#include "display/display.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/backend.h"
#include "display/font/font.h"

// The grid starts zeroed, and with the cursor at 0, 0 put_text_char would write to cell -81, so
// the spaces and the 1-based cursor must be set before any text call.
display::display(backend& b) : platform(&b) {
    text.cells.fill(' ');
    text.cursor_row = 1;
    text.cursor_column = 1;
    // A span fill pushes at most a few entries per pixel row segment; reserving
    // for the whole page keeps flood_fill from allocating later.
    fill_stack.reserve(page_width * page_height);
}

namespace {

// Rounds before clamping, so 2.5 becomes 2, and NaN, which rounds to 0, ends at low.
int clamp_to(float value, int low, int high) {
    return std::clamp(round_to_int(value), low, high);
}

void changed(display& d) {
    ++d.version;
}

// The copy runs forward onto cells before its source, so the overlap does no harm. The cursor
// stays where it is.
void scroll_text(display& d) {
    auto& cells = d.text.cells;
    std::copy(cells.begin() + text_columns, cells.end(), cells.begin());
    std::fill(cells.end() - text_columns, cells.end(), ' ');
}

// Moves the cursor to column 1 of the next row, scrolling only on row 25.
void next_text_row(display& d) {
    d.text.cursor_column = 1;
    if (d.text.cursor_row < text_rows)
        ++d.text.cursor_row;
    else
        scroll_text(d);
}

// Stores every character as a cell, control characters included. The wrap comes at once: writing
// row 25, column 80 scrolls and leaves the cursor at column 1, so the column is never 81 between
// calls.
void put_text_char(display& d, char c) {
    d.text.cells[(d.text.cursor_row - 1) * text_columns + d.text.cursor_column - 1] = c;
    if (++d.text.cursor_column > text_columns) next_text_row(d);
}

} // namespace

void clear_screen(display& d) {
    if (d.mode == screen_mode::graphics) {
        std::memset(d.pages[d.active_page].data(), 0, sizeof(page));
        // Clearing the hidden page changes nothing on the screen, so the version stays as it is.
        if (d.active_page == d.visible_page) changed(d);
        return;
    }
    d.text.cells.fill(' ');
    d.text.cursor_row = 1;
    d.text.cursor_column = 1;
    changed(d);
}

void set_text_cursor(display& d, float row, float column) {
    d.text.cursor_row = clamp_to(row, 1, text_rows);
    d.text.cursor_column = clamp_to(column, 1, text_columns);
    changed(d);
}

void print_text(display& d, const std::string& s) {
    for (char c : s)
        put_text_char(d, c);
    changed(d);
}

void print_tab(display& d, float column) {
    const int target = clamp_to(column, 1, text_columns);
    // A target left of the cursor is reached on the next row: from column 10, a tab to 5 starts a
    // new row and writes four spaces. The spaces overwrite what was there, and since the target is
    // at most 80 the loop itself never wraps.
    if (d.text.cursor_column > target) next_text_row(d);
    while (d.text.cursor_column < target)
        put_text_char(d, ' ');
    changed(d);
}

void print_newline(display& d) {
    next_text_row(d);
    changed(d);
}

void set_graphics_mode(display& d) {
    std::memset(d.pages.data(), 0, sizeof d.pages);
    d.mode = screen_mode::graphics;
    d.active_page = 0;
    d.visible_page = 0;
    d.colour = 15;
    changed(d);
    d.platform->present(d);
}

void select_pages(display& d, float active, float visible) {
    // The low bit keeps the index inside the two pages for any number: 2 gives page 0, 3 and -1
    // give page 1.
    d.active_page = round_to_int(active) & 1;
    d.visible_page = round_to_int(visible) & 1;
    d.colour = 15;
    changed(d);
    d.platform->present(d);
}

std::string poll_key(display& d) {
    // The platform gets its chance to queue keys before the buffer is looked at, so a key that
    // arrives during this call can be returned by it.
    d.platform->poll_events(d);
    if (d.key_count == 0) return {};
    std::string key = std::move(d.keys[d.key_first]);
    d.key_first = (d.key_first + 1) % key_buffer_size;
    --d.key_count;
    return key;
}

void push_key(display& d, const std::string& key) {
    // An empty text would look like "no key" to the caller of poll_key. When the ring is full the
    // new key is dropped and the older ones stay.
    if (key.empty() || d.key_count == key_buffer_size) return;
    d.keys[(d.key_first + d.key_count) % key_buffer_size] = key;
    ++d.key_count;
}

int ticks_for_seconds(float s) {
    const double n = std::nearbyint(double(s) * ticks_per_second);
    if (!(n > 0)) return 0; // negative, zero or NaN
    // Compared as a double before the cast, because converting a value too large for int, or
    // infinity, is undefined.
    return n < max_wait_ticks ? static_cast<int>(n) : max_wait_ticks;
}

tick_reading read_tick_clock(double seconds_since_midnight) {
    constexpr int last_tick = ticks_per_day - 1;
    constexpr double seconds_per_day = 86400.0;
    const double s = seconds_since_midnight > 0 ? seconds_since_midnight : 0.0; // NaN too
    if (s >= seconds_per_day) return {last_tick, seconds_per_tick};
    const double t = std::floor(s * ticks_per_second);
    // The day's last tick lasts until midnight, so its remaining time is measured to the day's end
    // and not to a tick boundary.
    if (t >= last_tick) return {last_tick, seconds_per_day - s};
    const int ticks = static_cast<int>(t);
    // Rounding can put s a hair past the boundary the floor places ahead.
    const double next = (ticks + 1) / ticks_per_second - s;
    return {ticks, std::max(next, 1e-6)};
}

void wait_seconds(display& d, float s) {
    const int n = ticks_for_seconds(s);
    if (n > 0) d.platform->wait_ticks(d, n);
}

float clock_seconds(display& d) {
    // Near the day's end floats are 1/128 s apart, finer than a tick of about 0.055 s, so
    // successive ticks still give different values.
    return static_cast<float>(d.platform->tick_count() * seconds_per_tick);
}

void seed_random(display& d, float s) {
    std::uint32_t bits;
    // The seed is the float's bit pattern, not its whole part, so 1.0 and 1.5 start different
    // sequences.
    std::memcpy(&bits, &s, sizeof bits);
    d.generator.seed(bits);
}

float next_random(display& d) {
    // 24 random bits fill a float's mantissa exactly, so the value is never 1.
    return static_cast<float>(d.generator() >> 8) * 0x1p-24f;
}

int round_to_any_int(float x) {
    // NaN would pass through clamp, and casting it to int is undefined. Infinities are held to the
    // range's ends.
    if (std::isnan(x)) return 0;
    const double r = std::nearbyint(double(x)); // the default rounding mode ties to even
    return static_cast<int>(std::clamp(r, -32768.0, 32767.0));
}

float floor_value(float x) {
    return std::floor(x);
}

void end_program(display& d) {
    d.mode = screen_mode::text;
    d.text.cells.fill(' ');
    d.text.cursor_row = 1;
    d.text.cursor_column = 1;
    changed(d);
    // The blank screen has to be shown before the throw, which leaves this function for good.
    d.platform->present(d);
    throw program_ended{};
}

const std::array<std::uint32_t, 16> standard_palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void render_screen(const display& d, page& out, bool show_cursor) {
    if (d.mode == screen_mode::graphics) {
        out = d.pages[d.visible_page];
        return;
    }
    constexpr std::uint8_t ink = 7; // light grey on black
    // Eight pixels of a glyph row at a time, from a table of every bit pattern.
    static const auto patterns = [] {
        std::array<std::array<std::uint8_t, glyph_width>, 256> table{};
        for (int bits = 0; bits < 256; ++bits)
            for (int x = 0; x < glyph_width; ++x)
                table[bits][x] = (bits << x & 0x80) ? ink : 0;
        return table;
    }();
    for (int row = 0; row < text_rows; ++row)
        for (int column = 0; column < text_columns; ++column) {
            // The cast keeps the index at 0 to 255 where char is signed; code 200 would otherwise
            // be -56.
            const auto& glyph = font_8x14[static_cast<std::uint8_t>(d.text.cells[row * text_columns + column])];
            for (int y = 0; y < glyph_height; ++y)
                std::memcpy(&out[(row * glyph_height + y) * page_width + column * glyph_width],
                            patterns[static_cast<std::uint8_t>(glyph[y])].data(), glyph_width);
        }
    if (show_cursor) {
        // An underline on the cell's 12th and 13th pixel rows, as the PC draws it.
        for (int y = 11; y <= 12; ++y) {
            std::uint8_t* line = &out[((d.text.cursor_row - 1) * glyph_height + y) * page_width +
                                      (d.text.cursor_column - 1) * glyph_width];
            std::fill(line, line + glyph_width, ink);
        }
    }
}

// In graphics mode the result is the display's own page, uncopied, and scratch is untouched; later
// drawing on that page shows through the reference.
const page& screen_picture(const display& d, page& scratch, bool show_cursor) {
    if (d.mode == screen_mode::graphics) return d.pages[d.visible_page];
    render_screen(d, scratch, show_cursor);
    return scratch;
}

std::string text_screen_lines(const display& d) {
    std::string lines;
    lines.reserve(text_rows * (text_columns + 1));
    for (int row = 0; row < text_rows; ++row) {
        lines.append(&d.text.cells[row * text_columns], text_columns);
        lines.push_back('\n');
    }
    return lines;
}
