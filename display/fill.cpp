// Flood fill of the active page.
#include <cstddef>
#include <cstdint>

#include "display/pixels.h"

namespace {

// Spans are painted as soon as they are found, so no pixel is queued twice,
// and two painted spans of one row are always parted by a boundary pixel:
// a row holds at most (page_width + 1) / 2 of them. That bounds the stack.
constexpr std::size_t max_spans = std::size_t(page_height) * ((page_width + 1) / 2);

// A span packs into one entry: row, first and last column.
constexpr std::int32_t pack(int y, int left, int right) {
    return (y * page_width + left) * 1024 + right;
}

} // namespace

void flood_fill(display& d, float xf, float yf) {
    const int x0 = round_to_int(xf), y0 = round_to_int(yf);
    if (!pixels::on_page(x0, y0)) return;
    const std::uint8_t colour = drawn_colour(d, drawing_colour);
    std::uint8_t* const pixel = d.pages[d.active_page].data();
    auto fillable = [&](int x, int y) { return pixel[y * page_width + x] != colour; };
    if (!fillable(x0, y0)) return;

    // Extends a fillable pixel to its whole run along the row, paints the run
    // and queues it so the rows above and below get scanned.
    std::vector<std::int32_t>& stack = d.fill_stack;
    stack.clear();
    if (stack.capacity() < max_spans) stack.reserve(max_spans); // only if the display reserved less
    auto paint_run = [&](int x, int y) {
        int left = x, right = x;
        while (left > 0 && fillable(left - 1, y))
            --left;
        while (right < page_width - 1 && fillable(right + 1, y))
            ++right;
        std::uint8_t* row = pixel + y * page_width;
        for (int i = left; i <= right; ++i)
            row[i] = colour;
        stack.push_back(pack(y, left, right));
        return right;
    };

    paint_run(x0, y0);
    while (!stack.empty()) {
        const std::int32_t span = stack.back();
        stack.pop_back();
        const int right = span % 1024;
        const int left = span / 1024 % page_width;
        const int y = span / 1024 / page_width;
        for (const int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= page_height) continue;
            for (int x = left; x <= right; ++x)
                if (fillable(x, ny)) x = paint_run(x, ny) + 1; // the pixel after a run is not fillable
        }
    }
}
