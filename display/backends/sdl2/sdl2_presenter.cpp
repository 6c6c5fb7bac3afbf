/*
 * Draws the core's screen into an SDL surface on the processor, repainting just the lines whose
 * page rows have changed unless the surface is new or the caller asks for a fresh picture. draw
 * first compares the surface with the one last laid out; on a difference lay_out works out the 4:3
 * box, the palette in the surface's own format and the tables that say which page rows and columns
 * each output line takes. draw_rows then compares the page with the copy kept in shown_, and
 * returns the rectangle it painted. A surface whose pixels do not suit the mixing is painted
 * through a shadow surface and blitted.
 */
#include "sdl2_presenter.h"

#include <algorithm>
#include <cstring>

namespace {

bool is_byte_mask(std::uint32_t mask) {
    return mask == 0xFFu || mask == 0xFF00u || mask == 0xFF0000u || mask == 0xFF000000u;
}

// Pixels the mixing arithmetic works on: four bytes, each channel one of them.
bool takes_pixels_directly(const SDL_PixelFormat* f) {
    // A 16-bit format fails on its size and one with 10 bits to a channel on its masks, as
    // mix_pixels would let such channels run into each other.
    return f->BytesPerPixel == 4 && is_byte_mask(f->Rmask) && is_byte_mask(f->Gmask) && is_byte_mask(f->Bmask) &&
           (f->Amask == 0 || is_byte_mask(f->Amask));
}

} // namespace

sdl2_presenter::sdl2_presenter() = default;

sdl2_presenter::~sdl2_presenter() {
    // The shadow is the one surface owned here; the target belongs to the caller.
    if (shadow_) SDL_FreeSurface(shadow_);
}

bool sdl2_presenter::lay_out(SDL_Surface* target) {
    target_ = target;
    target_w_ = target->w;
    target_h_ = target->h;
    target_format_ = target->format->format;
    target_pixels_ = target->pixels;
    if (shadow_) SDL_FreeSurface(shadow_);
    shadow_ = nullptr;
    canvas_ = target;
    if (!takes_pixels_directly(target->format)) {
        shadow_ = SDL_CreateRGBSurfaceWithFormat(0, target->w, target->h, 32, SDL_PIXELFORMAT_XRGB8888);
        canvas_ = shadow_;
        if (shadow_ == nullptr) {
            // Forgetting the target makes the next draw see it as new and try the layout again.
            target_ = nullptr;
            return false;
        }
    }
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        const std::uint32_t rgb = standard_palette[i];
        palette_[i] = SDL_MapRGBA(canvas_->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF, 0xFF);
    }

    box_ = sdl2_math::letterbox({target->w, target->h});
    // A box twice page_width wide gives 2 and takes the quick loops; one and a half times as wide
    // gives 0 and goes through columns_.
    columns_per_page_column_ = box_.w % page_width == 0 ? box_.w / page_width : 0;

    // One mixing table per share that occurs; share 0 first.
    std::array<int, sdl2_math::full_share> table_of{};
    table_of.fill(-1);
    mixes_.clear();
    auto table_for = [&](int share) {
        if (table_of[share] < 0) {
            table_of[share] = static_cast<int>(mixes_.size());
            // Entry a * 16 + b holds colour a mixed with colour b, so colours 3 and 5 meet at 53.
            // Mixing ahead of time leaves one lookup per pixel.
            auto& t = mixes_.emplace_back();
            for (int a = 0; a < 16; ++a)
                for (int b = 0; b < 16; ++b) t[a * 16 + b] = sdl2_math::mix_pixels(palette_[a], palette_[b], share);
        }
        // Shares run from 0 to 255, so there are at most 256 tables and the index fits a byte.
        return static_cast<std::uint8_t>(table_of[share]);
    };
    table_for(0);
    rows_.resize(box_.h);
    row_mix_.resize(box_.h);
    for (int y = 0; y < box_.h; ++y) {
        // Where three output rows cover two page rows, the entries are row 0 alone, rows 0 and 1
        // with share 128, and row 1 alone.
        rows_[y] = sdl2_math::spread_at(y, box_.h, page_height);
        row_mix_[y] = table_for(rows_[y].share);
    }
    columns_.resize(box_.w);
    column_mix_.resize(box_.w);
    for (int x = 0; x < box_.w; ++x) {
        columns_[x] = sdl2_math::spread_at(x, box_.w, page_width);
        column_mix_[x] = table_for(columns_[x].share);
    }
    lines_.assign(std::size_t(box_.w) * 2, 0);
    line_rows_ = {-1, -1};
    return true;
}

std::uint32_t* sdl2_presenter::output_row(int y) const {
    // y counts from the top of the box. The pitch is in bytes, so the step down is made before the
    // cast to pixels.
    auto* bytes = static_cast<std::uint8_t*>(canvas_->pixels) + std::size_t(box_.y + y) * canvas_->pitch;
    return reinterpret_cast<std::uint32_t*>(bytes) + box_.x;
}

namespace {

// A page row spread over columns through the column table.
void spread_row(const std::uint8_t* source, const std::vector<sdl2_math::spread_entry>& columns,
                const std::vector<std::uint8_t>& column_mix, const std::vector<std::array<std::uint32_t, 256>>& mixes,
                std::uint32_t* out) {
    for (std::size_t x = 0; x < columns.size(); ++x) {
        const sdl2_math::spread_entry c = columns[x];
        // A column inside one page column has a == b and table 0, which gives its colour
        // unchanged.
        out[x] = mixes[column_mix[x]][(source[c.a] & 15) << 4 | (source[c.b] & 15)];
    }
}

// A page row with each column k pixels wide; the common factors get loops the
// compiler unrolls.
void widen_row(const std::uint8_t* source, const std::array<std::uint32_t, 16>& palette, int k, std::uint32_t* out) {
    if (k == 2) {
        for (int x = 0; x < page_width; ++x) out[2 * x] = out[2 * x + 1] = palette[source[x] & 15];
    } else if (k == 1) {
        for (int x = 0; x < page_width; ++x) out[x] = palette[source[x] & 15];
    } else {
        for (int x = 0; x < page_width; ++x) std::fill_n(out + x * k, k, palette[source[x] & 15]);
    }
}

// Two page rows mixed through one table, each column k pixels wide.
void widen_mixed_rows(const std::uint8_t* a, const std::uint8_t* b, const std::array<std::uint32_t, 256>& mix, int k,
                      std::uint32_t* out) {
    if (k == 2) {
        for (int x = 0; x < page_width; ++x) out[2 * x] = out[2 * x + 1] = mix[(a[x] & 15) << 4 | (b[x] & 15)];
    } else {
        for (int x = 0; x < page_width; ++x) std::fill_n(out + x * k, k, mix[(a[x] & 15) << 4 | (b[x] & 15)]);
    }
}

} // namespace

// Gives a page row spread to the box's width, from one of two slots. Two are enough: a mixed line
// needs two rows at once, and its lower row is often the upper row of the next mixed line, found
// here without spreading it again.
const std::uint32_t* sdl2_presenter::expanded_line(const page& picture, int row) {
    for (int slot = 0; slot < 2; ++slot)
        if (line_rows_[slot] == row) return lines_.data() + std::size_t(slot) * box_.w;
    // Rows come in order, so the slot not used last holds the older row.
    const int slot = line_next_;
    line_next_ ^= 1;
    line_rows_[slot] = row;
    std::uint32_t* line = lines_.data() + std::size_t(slot) * box_.w;
    spread_row(picture.data() + row * page_width, columns_, column_mix_, mixes_, line);
    return line;
}

SDL_Rect sdl2_presenter::draw_rows(const page& picture, bool everything) {
    bool any = false;
    for (int r = 0; r < page_height; ++r) {
        const std::uint8_t* now = picture.data() + r * page_width;
        std::uint8_t* before = shown_->data() + r * page_width;
        row_changed_[r] = everything || std::memcmp(now, before, page_width) != 0;
        if (row_changed_[r]) {
            // Updated during the comparison, so the next draw measures changes against this
            // picture.
            std::memcpy(before, now, page_width);
            any = true;
        }
    }
    if (!any) return {};
    // The slots are known by row number alone, so lines kept from the previous picture would pass
    // for current ones.
    line_rows_ = {-1, -1};

    const int k = columns_per_page_column_;
    const std::size_t row_bytes = std::size_t(box_.w) * sizeof(std::uint32_t);
    int top = -1, bottom = -1;
    int pure_row = -1; // the page row last drawn alone, and where
    const std::uint32_t* pure_out = nullptr;
    for (int y = 0; y < box_.h; ++y) {
        const sdl2_math::spread_entry e = rows_[y];
        // A mixed line is repainted when either of its rows has changed.
        if (!row_changed_[e.a] && !row_changed_[e.b]) continue;
        std::uint32_t* out = output_row(y);
        const std::uint8_t* a = picture.data() + e.a * page_width;
        if (e.a == e.b) {
            if (e.a == pure_row) {
                // Enlarging repeats a row on several lines; the later ones are copied from the
                // line just painted in this same call.
                std::memcpy(out, pure_out, row_bytes);
            } else if (k > 0) {
                widen_row(a, palette_, k, out);
            } else {
                spread_row(a, columns_, column_mix_, mixes_, out);
            }
            pure_row = e.a;
            pure_out = out;
        } else if (k > 0) {
            widen_mixed_rows(a, picture.data() + e.b * page_width, mixes_[row_mix_[y]], k, out);
        } else {
            const std::uint32_t* la = expanded_line(picture, e.a);
            const std::uint32_t* lb = expanded_line(picture, e.b);
            for (int x = 0; x < box_.w; ++x) out[x] = sdl2_math::mix_pixels(la[x], lb[x], e.share);
        }
        if (top < 0) top = y;
        bottom = y;
    }
    // When the box is smaller than the page, a changed row may be passed over by all the lines,
    // leaving nothing painted.
    if (top < 0) return {};
    return {box_.x, box_.y + top, box_.w, bottom - top + 1};
}

SDL_Rect sdl2_presenter::draw(const display& d, bool cursor_on, bool fresh, SDL_Surface* target) {
    if (target == nullptr || target->w <= 0 || target->h <= 0 || target->format == nullptr) return {};
    // The pointer alone is not enough: a surface can come back at the same address with another
    // size, format or pixel buffer.
    const bool new_target = target != target_ || target->w != target_w_ || target->h != target_h_ ||
                            target->format->format != target_format_ || target->pixels != target_pixels_;
    if (new_target && !lay_out(target)) return {};
    const page& picture = screen_picture(d, *scratch_, d.mode == screen_mode::text && cursor_on);

    const bool everything = new_target || fresh;
    if (SDL_MUSTLOCK(canvas_) && SDL_LockSurface(canvas_) != 0) return {};
    // The bars once per layout (or when the window lost its picture), not per frame.
    if (everything) SDL_FillRect(canvas_, nullptr, SDL_MapRGB(canvas_->format, 0, 0, 0));
    SDL_Rect changed = draw_rows(picture, everything);
    if (SDL_MUSTLOCK(canvas_)) SDL_UnlockSurface(canvas_);
    // The bars were filled too, so the whole surface counts as changed and not just the box.
    if (everything) changed = {0, 0, target->w, target->h};
    if (shadow_ != nullptr && changed.w > 0) {
        // SDL writes the clipped rectangle back into the destination, so a copy is passed to keep
        // the returned one intact.
        SDL_Rect to = changed;
        SDL_BlitSurface(shadow_, &changed, target, &to);
    }
    return changed;
}
