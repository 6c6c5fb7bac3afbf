#include "gif_file.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Colours 0-15 as the screen shows them; index 16 marks pixels that stay as
// the previous frame left them.
constexpr int transparent_index = 16;
constexpr int map_size = 32;

std::string gif_error(const char* what, int code) {
    const char* text = GifErrorString(code);
    return std::string(what) + ": " + (text ? text : "GIF error");
}

void scale(const page& picture, std::vector<std::uint8_t>& out, int w, int h) {
    out.resize(std::size_t(w) * h);
    const int kx = w / page_width;
    for (int r = 0; r < h; ++r) {
        const std::uint8_t* source = &picture[(r * page_height / h) * page_width];
        std::uint8_t* row = &out[std::size_t(r) * w];
        for (int x = 0; x < page_width; ++x)
            for (int k = 0; k < kx; ++k) row[kx * x + k] = source[x];
    }
}

} // namespace

gif_recorder::~gif_recorder() { abandon(); }

void gif_recorder::abandon() {
    if (gif_) {
        int code = 0;
        EGifCloseFile(gif_, &code);
        gif_ = nullptr;
    }
    file_.abandon();
}

bool gif_recorder::open(const std::string& path, std::string& error, int width, int height) {
    path_ = path;
    width_ = width;
    height_ = height;
    int code = 0;
    if (!file_.open(path, error)) return false;
    // giflib closes the descriptor it is given; file_ keeps its own to sync.
    const int fd = dup(file_.fd());
    gif_ = fd < 0 ? nullptr : EGifOpenFileHandle(fd, &code);
    if (!gif_) {
        if (fd >= 0) ::close(fd);
        file_.abandon();
        error = gif_error(("cannot write " + path).c_str(), code);
        return false;
    }
    EGifSetGifVersion(gif_, true);
    GifColorType colours[map_size] = {};
    for (int i = 0; i < 16; ++i) {
        colours[i].Red = static_cast<GifByteType>(standard_palette[i] >> 16);
        colours[i].Green = static_cast<GifByteType>(standard_palette[i] >> 8);
        colours[i].Blue = static_cast<GifByteType>(standard_palette[i]);
    }
    ColorMapObject* map = GifMakeMapObject(map_size, colours);
    const bool ok = map && EGifPutScreenDesc(gif_, width_, height_, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    // The application extension that makes viewers loop the animation for ever.
    static const GifByteType netscape[] = "NETSCAPE2.0";
    static const GifByteType loop_forever[] = {1, 0, 0};
    if (!ok || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 11, netscape) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 3, loop_forever) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK) {
        error = gif_error(("cannot write " + path).c_str(), gif_->Error);
        abandon();
        return false;
    }
    return true;
}

bool gif_recorder::add(const page& picture, double seconds, std::string& error) {
    if (has_pending_ && picture == pending_) {
        pending_end_ += seconds;
        return true;
    }
    if (has_pending_ && !write_pending(error)) return false;
    pending_ = picture;
    has_pending_ = true;
    pending_end_ += seconds;
    return true;
}

bool gif_recorder::write_pending(std::string& error) {
    // Rounding the running end time, not each delay, keeps the average exact:
    // ticks of 5.49 hundredths come out as a mix of 5 and 6.
    const long long end_cs = std::llround(pending_end_ * 100);
    const int delay = static_cast<int>(std::min<long long>(end_cs - written_cs_, 65535));
    written_cs_ += delay;

    scale(pending_, scaled_, width_, height_);
    int left = 0, top = 0, right = width_ - 1, bottom = height_ - 1;
    if (!first_frame_) {
        // Only the rectangle that changed is written; unchanged pixels inside
        // it are transparent, which also packs well.
        left = width_, top = height_, right = -1, bottom = -1;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (scaled_[std::size_t(y) * width_ + x] != shown_[std::size_t(y) * width_ + x]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < 0) left = right = top = bottom = 0; // a change only in time
    }

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay;
    control.TransparentColor = first_frame_ ? NO_TRANSPARENT_COLOR : transparent_index;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    const int width = right - left + 1, height = bottom - top + 1;
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK ||
        EGifPutImageDesc(gif_, left, top, width, height, false, nullptr) != GIF_OK) {
        error = gif_error(("cannot write " + path_).c_str(), gif_->Error);
        return false;
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* now = &scaled_[std::size_t(y) * width_];
        const std::uint8_t* before = first_frame_ ? now : &shown_[std::size_t(y) * width_];
        for (int x = left; x <= right; ++x)
            line[x - left] = !first_frame_ && now[x] == before[x] ? transparent_index : now[x];
        if (EGifPutLine(gif_, line.data(), width) != GIF_OK) {
            error = gif_error(("cannot write " + path_).c_str(), gif_->Error);
            return false;
        }
    }
    shown_.swap(scaled_);
    first_frame_ = false;
    return true;
}

bool gif_recorder::close(std::string& error) {
    if (!gif_) return false;
    if (has_pending_ && !write_pending(error)) {
        abandon();
        return false;
    }
    has_pending_ = false;
    int code = 0;
    const int result = EGifCloseFile(gif_, &code);
    gif_ = nullptr;
    if (result != GIF_OK) {
        error = gif_error(("cannot write " + path_).c_str(), code);
        file_.abandon();
        return false;
    }
    return file_.commit(error);
}
