#include "sdl2_presenter.h"

#include "backend_math.h"

namespace {

// Whether the renderer keeps textures of this format as they are, without a
// converted copy.
bool renderer_takes(SDL_Renderer* renderer, std::uint32_t format) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    for (std::uint32_t i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == format) return true;
    return false;
}

bool is_packed_rgb32(std::uint32_t format) {
    return SDL_BYTESPERPIXEL(format) == 4 && SDL_ISPIXELFORMAT_PACKED(format) && !SDL_ISPIXELFORMAT_FOURCC(format) &&
           format != SDL_PIXELFORMAT_ARGB2101010;
}

} // namespace

sdl2_presenter::sdl2_presenter(SDL_Renderer* renderer, std::uint32_t output_format) : renderer_(renderer) {
    if (is_packed_rgb32(output_format) && renderer_takes(renderer, output_format)) format_ = output_format;
    if (SDL_PixelFormat* f = SDL_AllocFormat(format_)) {
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            const std::uint32_t rgb = standard_palette[i];
            palette_[i] = SDL_MapRGBA(f, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF, 0xFF);
        }
        SDL_FreeFormat(f);
    }
}

sdl2_presenter::~sdl2_presenter() {
    drop_frames();
    if (prescaled_) SDL_DestroyTexture(prescaled_);
    if (screen_) SDL_DestroyTexture(screen_);
}

bool sdl2_presenter::create_textures(std::string& error) {
    drop_frames();
    if (prescaled_) SDL_DestroyTexture(prescaled_);
    if (screen_) SDL_DestroyTexture(screen_);
    prescaled_ = nullptr;
    prescaled_w_ = prescaled_h_ = 0;
    screen_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, page_width, page_height);
    if (screen_ == nullptr) {
        error = "cannot make the screen texture: " + std::string(SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(screen_, SDL_BLENDMODE_NONE);
    return true;
}

void sdl2_presenter::drop_frames() {
    for (SDL_Texture*& frame : frames_) {
        if (frame) SDL_DestroyTexture(frame);
        frame = nullptr;
    }
}

SDL_Texture* sdl2_presenter::magnified(int kx, int ky) {
    const int w = page_width * kx, h = page_height * ky;
    if (prescaled_ == nullptr || w != prescaled_w_ || h != prescaled_h_) {
        if (prescaled_) SDL_DestroyTexture(prescaled_);
        prescaled_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, w, h);
        prescaled_w_ = w;
        prescaled_h_ = h;
        if (prescaled_) {
            SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
            SDL_SetTextureBlendMode(prescaled_, SDL_BLENDMODE_NONE);
        }
    }
    return prescaled_;
}

void sdl2_presenter::compose(const page& picture, int out_w, int out_h) {
    const sdl2_math::area box = sdl2_math::letterbox({out_w, out_h});
    // Black bars only where the picture leaves some.
    if (box.w != out_w || box.h != out_h) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    const sdl2_math::extent pre = sdl2_math::prescaled_size({box.w, box.h});
    int kx = pre.w / page_width, ky = pre.h / page_height;
    SDL_Texture* texture = magnified(kx, ky);
    if (texture == nullptr) {
        // Too large a texture for this renderer: uneven rows beat none.
        texture = screen_;
        kx = ky = 1;
    }
    if (texture == nullptr) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        expand_picture(picture, palette_, kx, ky, pixels, pitch);
        SDL_UnlockTexture(texture);
    }
    const SDL_Rect dest{box.x, box.y, box.w, box.h};
    SDL_RenderCopy(renderer_, texture, nullptr, &dest);
}

void sdl2_presenter::show(const display& d, bool cursor_on, bool fresh) {
    int out_w = 0, out_h = 0;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    if (out_w <= 0 || out_h <= 0) {
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
        return;
    }
    const bool text = d.mode == screen_mode::text;
    const page& picture = screen_picture(d, *scratch_, text && cursor_on);
    if (!text || !SDL_RenderTargetSupported(renderer_)) {
        drop_frames();
        compose(picture, out_w, out_h);
        SDL_RenderPresent(renderer_);
        return;
    }

    if (fresh || d.version != frames_version_ || out_w != frames_w_ || out_h != frames_h_) {
        drop_frames();
        frames_version_ = d.version;
        frames_w_ = out_w;
        frames_h_ = out_h;
    }
    SDL_Texture*& frame = frames_[cursor_on ? 1 : 0];
    if (frame == nullptr) {
        frame = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, out_w, out_h);
        if (frame && SDL_SetRenderTarget(renderer_, frame) == 0) {
            SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_NONE);
            compose(picture, out_w, out_h);
            SDL_SetRenderTarget(renderer_, nullptr);
        } else if (frame) {
            SDL_DestroyTexture(frame);
            frame = nullptr;
        }
    }
    if (frame)
        SDL_RenderCopy(renderer_, frame, nullptr, nullptr);
    else
        compose(picture, out_w, out_h);
    SDL_RenderPresent(renderer_);
}
