// The sprite blit written entry by entry with set_pixel: the reference that
// the pictures' blits are tested against, and the figure the bench sets the
// runs beside.
#pragma once

#include "common/sprite_runs.h"

// Each entry other than 0 at (x + column, y + row), column by column, where
// that lies on the page.
template <std::size_t Width, std::size_t Height>
void plain_blit(display& d, const sprite_picture<Width, Height>& image, float x, float y) {
    for (std::size_t i = 0; i < Width; ++i)
        for (std::size_t j = 0; j < Height; ++j) {
            const float px = x + i, py = y + j, c = image[i][j];
            if (c != 0 && px > -1 && px < page_width && py > -1 && py < page_height)
                set_pixel(d, px, py, round_to_int(c));
        }
}
