// Sprite pictures as both programs hold them, colour numbers by (column, row)
// with 0 transparent, blitted through pixel runs: a pass copies runs rather
// than testing and rounding each entry.
#pragma once

#include <array>
#include <cstddef>

#include "display/display.h"

// A picture that keeps its runs with its entries. Every write goes through a
// non-const access, which marks the runs out of date; the next blit takes
// them again. So a blit never compares the picture with a copy to notice a
// change, and a copy of the picture carries runs that match it.
template <std::size_t Width, std::size_t Height> class sprite_picture {
  public:
    using column = std::array<float, Height>;
    using entries = std::array<column, Width>;

    const column& operator[](std::size_t i) const { return entries_[i]; }
    // For writing: a reference it gives may be written until the next blit,
    // which takes the runs again.
    column& operator[](std::size_t i) {
        runs_current_ = false;
        return entries_[i];
    }

    // Takes the runs now, as a capture does, so that no blit in the frame
    // loop has to (taking them fills vectors). Every entry other than 0 is
    // opaque and draws as set_pixel draws round_to_int of it.
    void take_runs() {
        runs_.runs.clear();
        runs_.colours.clear();
        holds_drawing_colour_ = false;
        for (std::size_t row = 0; row < Height; ++row)
            for (std::size_t col = 0; col < Width; ++col) {
                const float c = entries_[col][row];
                if (c == 0) continue;
                const int colour = round_to_int(c);
                holds_drawing_colour_ = holds_drawing_colour_ || colour == drawing_colour;
                add_run_pixel(runs_, static_cast<int>(col), static_cast<int>(row), colour);
            }
        runs_current_ = true;
    }

    // Draws the picture with its top-left pixel at (x, y): each entry other
    // than 0 as set_pixel draws round_to_int of it at (x + column, y + row),
    // whatever falls off the page skipped. Through the runs, taken again first
    // if the picture has been written since they were taken, wherever runs
    // give those pixels; entry by entry where they cannot.
    void draw(display& d, float x, float y) {
        if (whole(x) && whole(y)) {
            if (!runs_current_) take_runs();
            if (!holds_drawing_colour_) {
                draw_pixel_runs(d, runs_, static_cast<int>(x), static_cast<int>(y));
                return;
            }
        }
        draw_entries(d, x, y);
    }

  private:
    // Within this range x + column is exact in single precision.
    static bool whole(float v) { return v >= -1e6f && v <= 1e6f && static_cast<float>(static_cast<int>(v)) == v; }

    // The page column or row that set_pixel puts v on, -1 off the page (NaN
    // included).
    static int page_index(float v, int length) {
        if (!(v > -1 && v < static_cast<float>(length))) return -1;
        const int r = round_to_int(v);
        return r >= 0 && r < length ? r : -1;
    }

    // What runs cannot give: at a position that is not whole, columns (or
    // rows) that round to the same pixel, the later entry winning in column
    // order; and an entry standing for the drawing colour, which takes the
    // colour of the moment. Each coordinate is rounded once.
    void draw_entries(display& d, float x, float y) const {
        std::array<int, Height> rows;
        for (std::size_t j = 0; j < Height; ++j)
            rows[j] = page_index(y + j, page_height);
        for (std::size_t i = 0; i < Width; ++i) {
            const int column = page_index(x + i, page_width);
            if (column < 0) continue;
            for (std::size_t j = 0; j < Height; ++j) {
                const float c = entries_[i][j];
                if (c != 0 && rows[j] >= 0)
                    d.pages[d.active_page][rows[j] * page_width + column] = drawn_colour(d, round_to_int(c));
            }
        }
    }

    entries entries_{};
    pixel_runs runs_;
    bool runs_current_ = true; // all entries 0: no runs
    bool holds_drawing_colour_ = false;
};
