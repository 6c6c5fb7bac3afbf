/*
 * Cuts a run of timed pictures into GIF frames, and can also code them into a complete GIF in
 * memory. The framer holds one picture back until a different one arrives, since only then is its
 * duration known, and plan then fixes its delay and changed rectangle. spread_gif_frame scales
 * that rectangle to GIF pixels, marking unchanged ones transparent, and put_gif_lzw compresses
 * them. gif_bytes runs the whole path on one thread, keeping its pixel buffer and code table from
 * frame to frame; its output is complete only once close has added the last frame and the trailer.
 */
#include "tools/gif_frames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/backend.h"

void gif_framer::plan(gif_frame& frame) {
    // Delays come from the rounded running end time, so rounding errors don't add up: pictures of
    // 1/60 s end at 1.67, 3.33 and 5 hundredths, which gives delays of 2, 1 and 2. A GIF delay has
    // 16 bits; what the cap cuts off stays out of written_cs_ and so carries into the next frame's
    // delay.
    const long long end_cs = std::llround(pending_end_ * 100);
    const int delay = static_cast<int>(std::min<long long>(end_cs - written_cs_, 65535));
    written_cs_ += delay;
    frame.first = first_frame_;
    frame.delay_cs = delay;
    frame.picture = pending_;
    if (first_frame_) {
        frame.left = frame.top = 0;
        frame.right = page_width - 1;
        frame.bottom = page_height - 1;
    } else {
        // Only the rectangle that changed is written; unchanged pixels inside
        // it are transparent, which also packs well. A change in the page is
        // a change in every GIF pixel it becomes, so the page tells it.
        frame.before = shown_;
        // An inside-out rectangle: the first changed row replaces all four sides, and if no row
        // changed, right stays below left, which spread_gif_frame tests for.
        frame.left = page_width, frame.top = page_height, frame.right = -1, frame.bottom = -1;
        for (int y = 0; y < page_height; ++y) {
            const std::uint8_t* now = &pending_[y * page_width];
            const std::uint8_t* before = &shown_[y * page_width];
            if (std::memcmp(now, before, page_width) == 0) continue;
            int l = 0, r = page_width - 1;
            // Neither scan needs a bounds check, because memcmp has just shown that the row
            // differs somewhere.
            while (now[l] == before[l])
                ++l;
            while (now[r] == before[r])
                --r;
            frame.left = std::min(frame.left, l);
            frame.right = std::max(frame.right, r);
            frame.top = std::min(frame.top, y);
            frame.bottom = y;
        }
    }
    shown_ = pending_;
    first_frame_ = false;
}

// finished may be null only if this call completes no frame, that is, for the first picture or a
// repeat of the pending one. plan must run before pending_end_ grows, while it still marks the end
// of the old picture.
void gif_framer::add(const page& picture, double seconds, gif_frame* finished) {
    if (has_pending_ && picture == pending_) {
        pending_end_ += seconds;
        return;
    }
    if (has_pending_) plan(*finished);
    pending_ = picture;
    has_pending_ = true;
    pending_end_ += seconds;
}

bool gif_framer::finish(gif_frame& finished) {
    if (!has_pending_) return false;
    plan(finished);
    has_pending_ = false;
    return true;
}

// Rounds up to the first GIF row whose source, y * page_height / gif_height, is page_row. With 350
// page rows and 960 GIF rows, page row 1 starts at 1309 / 350 = 3, and GIF row 2 still maps to
// page row 0. A page_row of page_height gives gif_height, so bottom + 1 is valid.
int first_gif_row(int page_row, int gif_height) {
    return (page_row * gif_height + page_height - 1) / page_height;
}

void spread_gif_frame(const gif_frame& frame, int gif_width, int gif_height, gif_frame_pixels& out) {
    const int kx = gif_width / page_width;
    // Nothing changed, yet the delay still needs an image to carry it, so one transparent pixel
    // stands in.
    if (!frame.first && frame.right < frame.left) {
        out.x = out.y = 0;
        out.w = out.h = 1;
        out.pixels.assign(1, gif_transparent_index);
        return;
    }
    out.x = frame.left * kx;
    out.w = (frame.right - frame.left + 1) * kx;
    out.y = first_gif_row(frame.top, gif_height);
    out.h = first_gif_row(frame.bottom + 1, gif_height) - out.y;
    out.pixels.resize(std::size_t(out.w) * out.h);
    std::uint8_t* row = out.pixels.data();
    // No source row is -1, so the first row is always built and the copy below has a row above it
    // to read.
    int made_for = -1;
    for (int y = out.y; y < out.y + out.h; ++y, row += out.w) {
        const int source = y * page_height / gif_height;
        if (source == made_for) {
            std::memcpy(row, row - out.w, out.w);
            continue;
        }
        const std::uint8_t* now = &frame.picture[source * page_width];
        const std::uint8_t* before = &frame.before[source * page_width];
        std::uint8_t* p = row;
        for (int x = frame.left; x <= frame.right; ++x) {
            const std::uint8_t c = !frame.first && now[x] == before[x] ? gif_transparent_index : now[x];
            for (int k = 0; k < kx; ++k)
                *p++ = c;
        }
        made_for = source;
    }
}

namespace {

void put_u16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

// Codes go out least significant bit first, packed into sub-blocks of up to
// 255 bytes, each behind its length.
class code_packer {
  public:
    explicit code_packer(std::vector<std::uint8_t>& out) : out_(out) {}
    void put(int code, int bits) {
        // At most 7 bits wait here between calls, so a 12-bit code makes 19 and fits the word.
        // Code 32 then code 3, at 6 bits each, make 32 + 192 = 224: one byte 0xe0 goes out and 4
        // bits wait.
        word_ |= static_cast<std::uint32_t>(code) << shift_;
        shift_ += bits;
        while (shift_ >= 8) {
            put_byte(static_cast<std::uint8_t>(word_ & 0xff));
            word_ >>= 8;
            shift_ -= 8;
        }
    }
    void flush() {
        // The last partial byte is padded with zero bits, and the empty sub-block at the end
        // closes the image data.
        if (shift_ > 0) put_byte(static_cast<std::uint8_t>(word_ & 0xff));
        word_ = 0;
        shift_ = 0;
        if (count_ > 0) write_block();
        out_.push_back(0);
    }

  private:
    void put_byte(std::uint8_t b) {
        block_[count_++] = b;
        if (count_ == 255) write_block();
    }
    void write_block() {
        out_.push_back(static_cast<std::uint8_t>(count_));
        out_.insert(out_.end(), block_, block_ + count_);
        count_ = 0;
    }

    std::vector<std::uint8_t>& out_;
    std::uint32_t word_ = 0;
    int shift_ = 0;
    std::uint8_t block_[255] = {};
    int count_ = 0;
};

} // namespace

// Each pixel must be below 1 << code_size, or its key would run into the next prefix's slots. For
// pixels 7 7 7 at code size 5, the output is clear (32), 7, 34 and end (33): the first pair is new
// and becomes code 34, which the third pixel then completes.
void put_gif_lzw(const std::uint8_t* pixels, std::size_t count, int code_size, gif_lzw_table& lzw,
                 std::vector<std::uint8_t>& out) {
    constexpr int largest_code = 4095;
    const int clear_code = 1 << code_size;
    const int end_code = clear_code + 1;
    out.push_back(static_cast<std::uint8_t>(code_size));
    code_packer packer(out);

    // An entry holds the generation in its upper 20 bits and a code in its lower 12. An entry from
    // an older generation counts as empty, so clearing the table is usually one increment. Zeroed
    // entries never match, as the generation in use starts at 1.
    std::vector<std::uint32_t>& table = lzw.entries;
    std::uint32_t& generation = lzw.generation;
    const std::size_t pixel_slots = std::size_t(1) << code_size;
    if (table.size() != (largest_code + 1) * pixel_slots) {
        table.assign((largest_code + 1) * pixel_slots, 0);
        generation = 0;
    }
    const auto clear_table = [&] {
        if (++generation == (1u << 20)) {
            std::fill(table.begin(), table.end(), 0);
            generation = 1;
        }
    };
    clear_table();

    int next_code = end_code + 1;
    int bits = code_size + 1;
    int widen_at = 1 << bits;
    // The width grows after a code goes out once the table has reached the
    // current width's limit, as giflib does, so each code is read at the
    // width a decoder expects.
    const auto put = [&](int code) {
        packer.put(code, bits);
        if (next_code >= widen_at && code <= largest_code && bits < 12) widen_at = 1 << ++bits;
    };
    put(clear_code);
    if (count == 0) {
        put(end_code);
        packer.flush();
        return;
    }
    int prefix = pixels[0];
    for (std::size_t i = 1; i < count; ++i) {
        const int pixel = pixels[i];
        const std::size_t key = std::size_t(prefix) * pixel_slots + pixel;
        const std::uint32_t entry = table[key];
        if ((entry >> 12) == generation) {
            prefix = static_cast<int>(entry & 0xfff);
            continue;
        }
        put(prefix);
        prefix = pixel;
        // Restarts before code 4095 is ever assigned. The clear code still goes out at the old
        // width, so bits is reset only after it, and the current pixel carries on as the new
        // prefix.
        if (next_code >= largest_code) {
            put(clear_code);
            next_code = end_code + 1;
            bits = code_size + 1;
            widen_at = 1 << bits;
            clear_table();
        } else {
            table[key] = (generation << 12) | static_cast<std::uint32_t>(next_code++);
        }
    }
    put(prefix);
    put(end_code);
    packer.flush();
}

gif_bytes::gif_bytes(int width, int height) : width_(width), height_(height) {
    bytes_ = {'G', 'I', 'F', '8', '9', 'a'};
    put_u16(bytes_, width);
    put_u16(bytes_, height);
    // A global colour map of 32 entries (2^5), eight bits a colour.
    bytes_.insert(bytes_.end(), {0xf4, 0, 0});
    for (int i = 0; i < gif_map_size; ++i) {
        const std::uint32_t c = i < 16 ? standard_palette[i] : 0;
        bytes_.insert(bytes_.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
    }
    // The application extension that makes viewers loop the animation for ever.
    bytes_.insert(bytes_.end(), {0x21, 0xff, 11});
    for (const char c : {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'})
        bytes_.push_back(static_cast<std::uint8_t>(c));
    bytes_.insert(bytes_.end(), {3, 1, 0, 0, 0});
}

void gif_bytes::write(const gif_frame& frame) {
    spread_gif_frame(frame, width_, height_, pixels_);
    // The graphic control extension: kept under the next frame, the delay,
    // and from the second frame on the transparent index.
    const int transparent = frame.first ? -1 : gif_transparent_index;
    // The low bit says whether the index below counts: it is 4 for the first frame and 5 after. In
    // the first frame, transparent is -1 and goes out as an ignored 255.
    bytes_.insert(bytes_.end(), {0x21, 0xf9, 4, std::uint8_t((1 << 2) | (transparent >= 0 ? 1 : 0))});
    put_u16(bytes_, frame.delay_cs);
    bytes_.insert(bytes_.end(), {std::uint8_t(transparent), 0});
    bytes_.push_back(0x2c);
    put_u16(bytes_, pixels_.x);
    put_u16(bytes_, pixels_.y);
    put_u16(bytes_, pixels_.w);
    put_u16(bytes_, pixels_.h);
    bytes_.push_back(0);
    // Code size 5 matches the 32-entry colour map, as 2^5 is 32; the two must change together.
    put_gif_lzw(pixels_.pixels.data(), pixels_.pixels.size(), 5, table_, bytes_);
}

void gif_bytes::add(const page& picture, double seconds) {
    if (closed_) return;
    // Asked before framer_.add, which replaces the pending picture that the answer depends on.
    const bool finishes = framer_.finishes_frame(picture);
    framer_.add(picture, seconds, &frame_);
    if (finishes) write(frame_);
}

// Further calls return the same bytes without a second trailer. The reference is to this object's
// own buffer and must not outlive it.
const std::vector<std::uint8_t>& gif_bytes::close() {
    if (!closed_) {
        if (framer_.finish(frame_)) write(frame_);
        bytes_.push_back(0x3b);
        closed_ = true;
    }
    return bytes_;
}
