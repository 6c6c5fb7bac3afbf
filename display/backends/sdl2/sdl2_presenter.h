// The picture in an SDL renderer's output at 4:3: the page through a 16-entry
// palette, magnified by whole numbers while it is written into a streaming
// texture, then one filtered scale into the letterbox. Works on any renderer,
// a window's or one drawing into a surface.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "display.h"

class sdl2_presenter {
public:
    // output_format: the pixel format of what the renderer draws into; the
    // textures take it when the renderer can, so the last scale is a
    // straight one rather than one through a converted copy.
    sdl2_presenter(SDL_Renderer* renderer, std::uint32_t output_format);
    ~sdl2_presenter();
    sdl2_presenter(const sdl2_presenter&) = delete;
    sdl2_presenter& operator=(const sdl2_presenter&) = delete;

    // Makes the textures again, after a device reset.
    bool create_textures(std::string& error);

    // Draws the screen as it is now, with the text cursor when cursor_on, and
    // presents it. A text screen's finished frames are kept, one for each
    // cursor phase, until the text, the mode or the output size changes or
    // fresh is set: a blinking cursor then costs one copy.
    void show(const display& d, bool cursor_on, bool fresh);

    std::uint32_t texture_format() const { return format_; }

private:
    // The picture into the renderer's current target, letterboxed.
    void compose(const page& picture, int out_w, int out_h);
    SDL_Texture* magnified(int kx, int ky);
    void drop_frames();

    SDL_Renderer* renderer_;
    std::uint32_t format_ = SDL_PIXELFORMAT_ARGB8888;
    std::array<std::uint32_t, 16> palette_{}; // the standard colours in format_
    SDL_Texture* screen_ = nullptr;           // the page, 640 x 350, for when no magnified texture can be had
    SDL_Texture* prescaled_ = nullptr;        // the page magnified by whole numbers
    int prescaled_w_ = 0;
    int prescaled_h_ = 0;
    std::unique_ptr<page> scratch_ = std::make_unique<page>();

    // Finished text-screen frames, cursor off and on, for one text version at
    // one output size.
    std::array<SDL_Texture*, 2> frames_{};
    std::uint64_t frames_version_ = 0;
    int frames_w_ = 0;
    int frames_h_ = 0;
};
