// Sprite pictures as both programs hold them, colour numbers by (column, row)
// with 0 transparent, blitted through pixel runs: a pass copies runs rather
// than testing and rounding each entry.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#include "display.h"

template <std::size_t Width, std::size_t Height>
class sprite_runs {
public:
    using picture = std::array<std::array<float, Height>, Width>;

    // Takes the runs of the picture: every entry other than 0 is opaque and
    // draws as set_pixel draws round_to_int of it.
    void make(const picture& p) {
        made_from_ = p;
        runs_ = {};
        holds_drawing_colour_ = false;
        for (std::size_t row = 0; row < Height; ++row)
            for (std::size_t column = 0; column < Width; ++column) {
                const float c = p[column][row];
                if (c == 0) continue;
                const int colour = round_to_int(c);
                holds_drawing_colour_ = holds_drawing_colour_ || colour == drawing_colour;
                add_run_pixel(runs_, static_cast<int>(column), static_cast<int>(row), colour);
            }
    }

    // Draws the picture with its top-left pixel at (x, y) and returns true,
    // giving the page the entry-by-entry blit's pixels; takes the runs again
    // first if the picture has changed since they were made. Returns false,
    // drawing nothing, where runs cannot give those pixels: at a position that
    // is not a whole number (columns round together) or with an entry standing
    // for the drawing colour.
    bool draw(display& d, const picture& p, float x, float y) {
        if (!whole(x) || !whole(y)) return false;
        if (std::memcmp(&made_from_, &p, sizeof p) != 0) make(p);
        if (holds_drawing_colour_) return false;
        draw_pixel_runs(d, runs_, static_cast<int>(x), static_cast<int>(y));
        return true;
    }

private:
    // Within this range x + column is exact in single precision.
    static bool whole(float v) { return v >= -1e6f && v <= 1e6f && static_cast<float>(static_cast<int>(v)) == v; }

    picture made_from_{};
    pixel_runs runs_;
    bool holds_drawing_colour_ = false;
};
