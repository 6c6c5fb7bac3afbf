// The GIF's frames without a GIF library: which pictures become frames, how
// long each stands, the rectangle that changed, and the bytes of the file
// around them. gif_recorder codes the frames with giflib on worker threads;
// gif_bytes codes them here, on one thread, to the same bytes, for a build
// that has no giflib (the web page).
#pragma once

#include <cstdint>
#include <vector>

#include "display/display.h"

// Colours 0-15 as the screen shows them; index 16 marks pixels that stay as
// the previous frame left them.
constexpr int gif_transparent_index = 16;
constexpr int gif_map_size = 32;

// A frame to code: the picture, the one shown before it (unused for the
// first) and the page pixels that changed.
struct gif_frame {
    page picture{};
    page before{};
    int left = 0, top = 0, right = 0, bottom = 0; // in page pixels, inclusive; right < left when nothing changed
    int delay_cs = 0;
    bool first = false;
};

// The LZW coder's string table, kept by its user from frame to frame: an
// entry counts only in the generation it was made in, so a clear is one
// increment rather than a fill of megabytes.
struct gif_lzw_table {
    std::vector<std::uint32_t> entries; // by (prefix code, pixel)
    std::uint32_t generation = 0;
};

// Pictures in, each with how long it stands, frames out: a picture the same
// as the one before only lengthens it, and delays round the running end
// time, not each delay, so the average stays exact.
class gif_framer {
  public:
    // True when adding picture finishes the pending frame, so add needs a
    // frame to fill.
    bool finishes_frame(const page& picture) const { return has_pending_ && picture != pending_; }
    // Shows picture for seconds after everything added before; finished is
    // filled with the frame it ends when finishes_frame(picture).
    void add(const page& picture, double seconds, gif_frame* finished);
    // Fills finished with the last frame; false when nothing was added.
    bool finish(gif_frame& finished);

  private:
    void plan(gif_frame& frame);

    page pending_{};
    bool has_pending_ = false;
    double pending_end_ = 0;   // when the pending picture stops showing, in seconds
    long long written_cs_ = 0; // hundredths of a second written so far
    page shown_{};             // the last frame planned
    bool first_frame_ = true;
};

// The GIF rows that repeat a page row: the first GIF row whose nearest page
// row is at least page_row.
int first_gif_row(int page_row, int gif_height);

// The frame's GIF pixels, row by row, within its rectangle: the columns
// repeated gif_width / 640 times, rows by nearest row, unchanged pixels
// transparent. An unchanged frame is one transparent pixel at 0, 0.
struct gif_frame_pixels {
    int x = 0, y = 0, w = 1, h = 1;
    std::vector<std::uint8_t> pixels;
};
void spread_gif_frame(const gif_frame& frame, int gif_width, int gif_height, gif_frame_pixels& out);

// A whole GIF in memory, as gif_recorder writes it to a file.
class gif_bytes {
  public:
    gif_bytes(int width, int height);
    void add(const page& picture, double seconds);
    // The finished file; nothing may be added after.
    const std::vector<std::uint8_t>& close();
    std::size_t size() const { return bytes_.size(); }

  private:
    void write(const gif_frame& frame);

    int width_, height_;
    gif_framer framer_;
    gif_frame frame_;
    gif_frame_pixels pixels_;
    gif_lzw_table table_;
    std::vector<std::uint8_t> bytes_;
    bool closed_ = false;
};

// LZW codes pixels (each below 1 << code_size) into GIF data sub-blocks,
// code size byte first, the zero block last, giving giflib's exact bytes.
void put_gif_lzw(const std::uint8_t* pixels, std::size_t count, int code_size, gif_lzw_table& table,
                 std::vector<std::uint8_t>& out);
