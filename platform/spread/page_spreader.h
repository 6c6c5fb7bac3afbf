// The page spread over a screen of 32-bit pixels at 4:3, by a table of source
// rows and one of source columns made again whenever the screen's size
// changes. The window draws into its own surface with it, the web page into
// the pixels it puts on its canvas.
//
// The rule, for a letterbox of W x H pixels: output column x takes page
// columns spread_at(x, W, 640), output row y page rows spread_at(y, H, 350)
// (spread_math.h). Where the letterbox is a whole multiple of the page, as
// 1280 columns are, columns are copies and nothing is mixed; a row that a page
// row boundary crosses mixes the two rows, columns first, then rows, each with
// mix_pixels. Every other row is its page row, exactly.
//
// A draw spreads each page row it needs once over the letterbox's columns,
// into one of two lines of its own, then makes each output row from them: a
// copy of one line, or the two lines mixed at that row's share. Where the
// letterbox is at least as wide as the page, a page column becomes a run of
// copies of its colour, after the one output column that mixes it with the
// column before where a boundary falls there (4.5 columns a page column:
// 4, mixed, 4, 4, mixed, 4...), so a line is one fixed-size store a page
// column and at most one mix, with no branch on the pixels. At whole
// multiples of the page's width with the standard colours there are no
// lines: each row is made straight in the target (see pairs_).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "display/display.h"
#include "platform/spread/spread_math.h"

// A screen's pixels: 32 bits each, one byte a channel, pitch bytes a row.
struct spread_target {
    void* pixels = nullptr;
    int w = 0;
    int h = 0;
    std::size_t pitch = 0;
};

class page_spreader {
  public:
    // Makes the tables for a screen of w x h whose pixels hold the 16 colours
    // as palette has them.
    void lay_out(int w, int h, const std::array<std::uint32_t, 16>& palette);
    int width() const { return w_; }
    int height() const { return h_; }

    // Draws the page rows of picture that differ from those last drawn, or
    // all of them when everything is set, into the letterbox of the target
    // (of the laid-out size). Returns the part of the target that changed,
    // empty (w == 0) when nothing did. The bars are the caller's.
    spread_math::area draw(const page& picture, bool everything, const spread_target& target);
    // The same in bands of rows, for a screen put a band at a time from a
    // small buffer that stays in the processor's cache: take_changes notes
    // the page rows that differ from those last drawn (all of them when
    // everything is set) and keeps the picture, false when none do;
    // changed_rows gives the letterbox rows of [y0, y1) from the first that
    // takes one of them to the last (empty when none does); draw_rows writes
    // letterbox rows [y0, y1) whole into out, box().w pixels a row.
    struct row_span {
        int from;
        int to;
    };
    bool take_changes(const page& picture, bool everything);
    row_span changed_rows(int y0, int y1) const;
    void draw_rows(const page& picture, int y0, int y1, std::uint32_t* out);
    // Where the page stands on the screen; the rest is the bars.
    spread_math::area box() const { return box_; }

    // The screen pixels that the page rectangle (x, y, w, h) reaches.
    spread_math::area reach(int x, int y, int w, int h) const;
    // The screen pixels in the rectangle r (inside the letterbox) as picture
    // makes them, row after row into out (r.w * r.h pixels): the same values
    // that draw gives there.
    void draw_part(const page& picture, spread_math::area r, std::uint32_t* out) const;

    // The picture last drawn.
    const page& shown() const { return *shown_; }

    // One page column's part of a spread line (see steps_).
    struct column_step {
        std::uint8_t run;
        std::uint8_t mixed;
        std::uint8_t mix;
    };
    // A block of output columns (see blocks_).
    struct column_block {
        alignas(16) std::array<std::uint8_t, 16> from;
        int first;
    };
    struct mixed_column {
        int x;
        int a; // mixes page columns a and a + 1
        int mix;
    };
    // Two blocks of 16 output columns made at once (see pairs_).
    struct block_pair {
        alignas(32) std::array<std::uint8_t, 32> from;
        std::array<int, 2> first;
        std::array<int, 2> x;
    };
    // Byte k of each mix of two channel values, by their places (see pairs_).
    struct channel_tables {
        alignas(16) std::array<std::array<std::uint8_t, 16>, 4> channel;
    };

  private:
    const std::uint32_t* spread_line(const page& picture, int row);
    // Output row e through lines: a copy of one, or two mixed.
    void line_row(const page& picture, spread_math::spread_entry e, std::uint32_t* out);
    void lay_out_pairs(const std::vector<int>& share_of_table);
    // draw_rows's straight rows (see pairs_): one page row, or two mixed.
    void copy_row(const std::uint8_t* a, std::uint32_t* out) const;
    void mix_copied_row(const std::uint8_t* a, const std::uint8_t* b, const channel_tables& mix,
                        std::uint32_t* out) const;

    int w_ = 0, h_ = 0;
    spread_math::area box_{}; // where the page stands on the screen; the rest is the bars
    std::array<std::uint32_t, 16> palette_{};
    std::vector<spread_math::spread_entry> rows_, columns_;
    std::vector<std::uint8_t> row_mix_, column_mix_; // each entry's table in mixes_
    // mixes_[t][a * 16 + b]: colours a and b mixed by table t's share; table
    // 0 has share 0, so it is colour a alone.
    std::vector<std::array<std::uint32_t, 256>> mixes_;

    // Where the letterbox is at least the page's width, for each page
    // column: the output columns that are copies of it (run), and whether
    // the output column before them mixes it with the column before (mixed,
    // by its table mix). fill_ is the widest run, 0 where the letterbox is
    // narrower than the page and each output column is looked up alone.
    std::vector<column_step> steps_;
    int fill_ = 0;
    // fill_ copies of each colour, side by side: a run's one store.
    std::array<std::uint32_t, 16 * 8> fills_{};

    // The same columns in blocks of block_ output columns, for processors
    // with byte shuffles: each block's first page column and, for each of
    // its output columns, the page column it copies counted from there.
    // The mixed columns are then written again one by one from mixed_.
    std::vector<column_block> blocks_;
    std::vector<mixed_column> mixed_;
    int block_ = 0;                                          // 0 where there are no blocks
    std::array<std::array<std::uint8_t, 16>, 4> channels_{}; // byte k of each colour, by colour

    // Where no output column mixes two page columns (the letterbox a whole
    // multiple of the page's width, so its rows are whole blocks of 16) and
    // each channel of the palette takes at most four values, output rows are
    // made straight in the target with no line between: a row of one page
    // row through channels_, copied from the row above where that is the
    // same page row, and a mixed row from its two page rows at once. For a
    // mixed row each channel's value is looked up by the pair of the two
    // colours' places among that channel's values (levels_: the place, and
    // four times it), in the table of the row's share. draw makes them two
    // blocks a step where the processor has AVX2 (pairs_); draw_rows, where
    // each page column is one to four output columns (copies_), 16 page
    // columns a step, each pixel made once and stored copies_ times. Nothing
    // is written past the letterbox's edge.
    std::vector<block_pair> pairs_; // empty where draw makes rows through lines
    std::array<std::array<std::uint8_t, 16>, 4> levels_{}, levels_by_four_{};
    std::vector<channel_tables> pair_mixes_; // by the entry's table in mixes_
    int copies_ = 0;                         // 0 where draw_rows makes rows through lines

    // Two page rows spread over the letterbox's columns, each with room for
    // a whole store past its end.
    std::vector<std::uint32_t> lines_;
    std::size_t line_stride_ = 0;
    // Mixes two lines into an output row: the widest form the processor has.
    void (*mix_lines_)(const std::uint32_t* a, const std::uint32_t* b, int share, std::uint32_t* out, int n) = nullptr;
    void mix_lines(const std::uint32_t* a, const std::uint32_t* b, int share, std::uint32_t* out, int n) const;
    std::array<int, 2> line_rows_{-1, -1};
    int line_next_ = 0;

    std::unique_ptr<page> shown_ = std::make_unique<page>();
    std::array<bool, page_height> row_changed_{};
};
