// The screen in a surface at 4:3, with no renderer in between: the page goes
// through a 16-entry palette straight into the surface (the window's own),
// spread over the letterbox by page_spreader, whose header states the rule.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "display/display.h"
#include "platform/spread/page_spreader.h"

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
    // Black around the letterbox.
    void fill_bars();

    // What the tables were made for.
    SDL_Surface* target_ = nullptr;
    int target_w_ = 0, target_h_ = 0;
    std::uint32_t target_format_ = 0;
    void* target_pixels_ = nullptr;

    // A target whose pixels are not 32 bits of 8-bit channels gets the picture
    // through this one, converted by SDL.
    SDL_Surface* shadow_ = nullptr;
    SDL_Surface* canvas_ = nullptr; // the target or the shadow

    page_spreader spreader_;

    std::unique_ptr<page> scratch_ = std::make_unique<page>(); // the text screen drawn
};
