/*
 * Turns the current screen into pixels on an SDL surface and reports which rectangle changed. Each
 * draw first compares the surface with the one the tables were built for and lays out again on a
 * mismatch; the spreader then writes the changed rows into the canvas, which is either the target
 * or a 32-bit shadow blitted to it afterwards.
 */
#include "platform/sdl2/sdl2_presenter.h"
#include "display/backend.h"

namespace {

bool is_byte_mask(std::uint32_t mask) {
    // A 10-bit channel such as 0x3FF00000 fails here, since it straddles bytes that the spreader
    // mixes separately.
    return mask == 0xFFu || mask == 0xFF00u || mask == 0xFF0000u || mask == 0xFF000000u;
}

// Pixels the mixing arithmetic works on: four bytes, each channel one of them.
bool takes_pixels_directly(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 4 && is_byte_mask(f->Rmask) && is_byte_mask(f->Gmask) && is_byte_mask(f->Bmask) &&
           (f->Amask == 0 || is_byte_mask(f->Amask));
}

} // namespace

sdl2_presenter::sdl2_presenter() = default;

sdl2_presenter::~sdl2_presenter() {
    // Only the shadow is owned; the target stays the caller's.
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
            // Forgetting the target makes the next draw lay out again rather than use a null
            // canvas.
            target_ = nullptr;
            return false;
        }
    }
    std::array<std::uint32_t, 16> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::uint32_t rgb = standard_palette[i];
        // Packed in the canvas's own channel order, so the spreader's output needs no further
        // conversion.
        palette[i] = SDL_MapRGBA(canvas_->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF, 0xFF);
    }
    spreader_.lay_out(target->w, target->h, palette);
    return true;
}

void sdl2_presenter::fill_bars() {
    const spread_math::area box = spread_math::letterbox({canvas_->w, canvas_->h});
    const Uint32 black = SDL_MapRGB(canvas_->format, 0, 0, 0);
    // With a box of 1440x1080 at x = 240 in a 1920x1080 canvas, the top and bottom bars have no
    // height and are skipped, leaving two sides 240 wide.
    const SDL_Rect bars[] = {{0, 0, canvas_->w, box.y},
                             {0, box.y + box.h, canvas_->w, canvas_->h - box.y - box.h},
                             {0, box.y, box.x, box.h},
                             {box.x + box.w, box.y, canvas_->w - box.x - box.w, box.h}};
    for (const SDL_Rect& r : bars)
        if (r.w > 0 && r.h > 0) SDL_FillRect(canvas_, &r, black);
}

SDL_Rect sdl2_presenter::draw(const display& d, bool cursor_on, bool fresh, SDL_Surface* target) {
    if (target == nullptr || target->w <= 0 || target->h <= 0 || target->format == nullptr) return {};
    const bool new_target = target != target_ || target->w != target_w_ || target->h != target_h_ ||
                            target->format->format != target_format_ || target->pixels != target_pixels_;
    if (new_target && !lay_out(target)) return {};
    const page& picture = screen_picture(d, *scratch_, d.mode == screen_mode::text && cursor_on);

    const bool everything = new_target || fresh;
    if (SDL_MUSTLOCK(canvas_) && SDL_LockSurface(canvas_) != 0) return {};
    // The bars once per layout (or when the window lost its picture), not per
    // frame, and only the bars: the letterbox is drawn whole just after.
    if (everything) fill_bars();
    const spread_math::area drawn = spreader_.draw(
        picture, everything, {canvas_->pixels, canvas_->w, canvas_->h, static_cast<std::size_t>(canvas_->pitch)});
    SDL_Rect changed{drawn.x, drawn.y, drawn.w, drawn.h};
    if (SDL_MUSTLOCK(canvas_)) SDL_UnlockSurface(canvas_);
    // The bars lie outside the spreader's rectangle, so a full redraw reports the whole target.
    if (everything) changed = {0, 0, target->w, target->h};
    if (shadow_ != nullptr && changed.w > 0) {
        // SDL writes the clipped rectangle back into its destination argument, so a copy keeps the
        // returned one intact.
        SDL_Rect to = changed;
        SDL_BlitSurface(shadow_, &changed, target, &to);
    }
    return changed;
}
