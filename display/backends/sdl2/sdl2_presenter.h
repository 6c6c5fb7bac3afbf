// The screen in a surface at 4:3, with no renderer in between: the page goes
// through a 16-entry palette straight into the surface (the window's own),
// spread over the letterbox by a table of source rows and one of source
// columns, made again whenever the surface's size changes.
//
// The rule, for a letterbox of W x H pixels: output column x takes page
// columns spread_at(x, W, 640), output row y page rows spread_at(y, H, 350)
// (backend_math.h). Where the letterbox is a whole multiple of the page, as
// 1280 columns are, columns are copies and nothing is mixed; a row that a page
// row boundary crosses mixes the two rows, columns first, then rows, each with
// mix_pixels. Every other row is its page row, exactly.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "backend_math.h"
#include "display.h"

class sdl2_presenter {
public:
    sdl2_presenter();
    ~sdl2_presenter();
    sdl2_presenter(const sdl2_presenter&) = delete;
    sdl2_presenter& operator=(const sdl2_presenter&) = delete;

    // Draws the screen as it is now, with the text cursor when cursor_on,
    // into the target. Only the page rows that differ from the last picture
    // drawn are drawn again, unless fresh is set or the target is new or of
    // another size, when the bars are drawn black and everything is drawn.
    // Returns the part of the target that changed, to hand to the window:
    // empty (w == 0) when nothing did.
    SDL_Rect draw(const display& d, bool cursor_on, bool fresh, SDL_Surface* target);

private:
    // The tables and the bars for a target; true when the target is usable.
    bool lay_out(SDL_Surface* target);
    SDL_Rect draw_rows(const page& picture, bool everything);
    const std::uint32_t* expanded_line(const page& picture, int row);
    std::uint32_t* output_row(int y) const;

    // What the tables were made for.
    SDL_Surface* target_ = nullptr;
    int target_w_ = 0, target_h_ = 0;
    std::uint32_t target_format_ = 0;
    void* target_pixels_ = nullptr;

    // A target whose pixels are not 32 bits of 8-bit channels gets the picture
    // through this one, converted by SDL.
    SDL_Surface* shadow_ = nullptr;
    SDL_Surface* canvas_ = nullptr; // the target or the shadow

    sdl2_math::area box_{};
    int columns_per_page_column_ = 0; // 0 when the letterbox is not a whole multiple
    std::array<std::uint32_t, 16> palette_{};
    std::vector<sdl2_math::spread_entry> rows_, columns_;
    std::vector<std::uint8_t> row_mix_, column_mix_; // each entry's table in mixes_
    // mixes_[t][a * 16 + b]: colours a and b mixed by table t's share; table
    // 0 has share 0, so it is colour a alone.
    std::vector<std::array<std::uint32_t, 256>> mixes_;

    // Two page rows spread over the letterbox's columns, for mixed rows when
    // the columns are not whole multiples.
    std::vector<std::uint32_t> lines_;
    std::array<int, 2> line_rows_{-1, -1};
    int line_next_ = 0;

    std::unique_ptr<page> scratch_ = std::make_unique<page>(); // the text screen drawn
    std::unique_ptr<page> shown_ = std::make_unique<page>();   // the picture last drawn
    std::array<bool, page_height> row_changed_{};
};
