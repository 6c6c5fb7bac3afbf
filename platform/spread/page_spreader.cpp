#include "platform/spread/page_spreader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SPREAD_BY_SHUFFLES 1
#define SPREAD_WITH_AVX2 1
#define SHUFFLE_TARGET __attribute__((target("ssse3")))
#include <immintrin.h>
#elif defined(__wasm_simd128__) && defined(__SSSE3__)
// WebAssembly's SIMD has the byte shuffle; Emscripten maps the SSSE3 calls.
#define SPREAD_BY_SHUFFLES 1
#define SHUFFLE_TARGET
#include <tmmintrin.h>
#include <wasm_simd128.h>
#endif

using spread_math::area;
using spread_math::spread_entry;

namespace {

// The widest run a line is filled by one fixed-size store for; wider runs
// (letterboxes over 8 times the page's width) are filled one by one.
constexpr int widest_store = 8;

// Byte shuffles (SSSE3) look up 16 colours at once; x86-64 processors have
// had them for many years, but not all, so they are asked for at run time.
bool has_byte_shuffles() {
#if defined(SPREAD_BY_SHUFFLES) && defined(__wasm_simd128__)
    return true;
#elif defined(SPREAD_BY_SHUFFLES)
    return __builtin_cpu_supports("ssse3");
#else
    return false;
#endif
}

void mix_lines_plainly(const std::uint32_t* a, const std::uint32_t* b, int share, std::uint32_t* out, int n);
#if defined(SPREAD_WITH_AVX2)
void mix_lines_wide(const std::uint32_t* a, const std::uint32_t* b, int share, std::uint32_t* out, int n);

bool has_avx2() {
    return __builtin_cpu_supports("avx2");
}
#else
constexpr bool has_avx2() {
    return false;
}
#endif

} // namespace

void page_spreader::lay_out(int w, int h, const std::array<std::uint32_t, 16>& palette) {
    w_ = w;
    h_ = h;
    palette_ = palette;
    box_ = spread_math::letterbox({w, h});

    // One mixing table per share that occurs; share 0 first.
    std::array<int, spread_math::full_share> table_of{};
    table_of.fill(-1);
    mixes_.clear();
    std::vector<int> share_of_table;
    auto table_for = [&](int share) {
        if (table_of[share] < 0) {
            table_of[share] = static_cast<int>(mixes_.size());
            share_of_table.push_back(share);
            auto& t = mixes_.emplace_back();
            for (int a = 0; a < 16; ++a)
                for (int b = 0; b < 16; ++b)
                    t[a * 16 + b] = spread_math::mix_pixels(palette_[a], palette_[b], share);
        }
        return static_cast<std::uint8_t>(table_of[share]);
    };
    table_for(0);
    rows_.resize(box_.h);
    row_mix_.resize(box_.h);
    for (int y = 0; y < box_.h; ++y) {
        rows_[y] = spread_math::spread_at(y, box_.h, page_height);
        row_mix_[y] = table_for(rows_[y].share);
    }
    columns_.resize(box_.w);
    column_mix_.resize(box_.w);
    for (int x = 0; x < box_.w; ++x) {
        columns_[x] = spread_math::spread_at(x, box_.w, page_width);
        column_mix_[x] = table_for(columns_[x].share);
    }

    // The columns as runs of page columns, where they make them: each output
    // column either one page column's copy or a mix of two neighbours, in
    // the order the runs give. Checked against the table entry by entry;
    // anything else is looked up column by column.
    steps_.clear();
    fill_ = 0;
    if (box_.w >= page_width) {
        std::vector<column_step> steps(page_width, column_step{0, 0, 0});
        bool fits = true;
        for (int x = 0; x < box_.w && fits; ++x) {
            const spread_entry c = columns_[x];
            if (c.a == c.b) {
                fits = steps[c.a].run < 255;
                ++steps[c.a].run;
            } else {
                fits = c.b == c.a + 1 && steps[c.b].mixed == 0 && steps[c.b].run == 0;
                steps[c.b].mixed = 1;
                steps[c.b].mix = column_mix_[x];
            }
        }
        int x = 0;
        for (int c = 0; c < page_width && fits; ++c) {
            if (steps[c].mixed != 0) {
                fits = c > 0 && x < box_.w && columns_[x].a == c - 1 && columns_[x].b == c &&
                       column_mix_[x] == steps[c].mix;
                ++x;
            }
            for (int k = 0; k < steps[c].run && fits; ++k, ++x)
                fits = x < box_.w && columns_[x].a == c && columns_[x].b == c;
        }
        if (fits && x == box_.w) {
            steps_ = std::move(steps);
            int widest = 0;
            for (const column_step& s : steps_)
                widest = std::max<int>(widest, s.run);
            fill_ = widest <= 2 ? 2 : widest <= 4 ? 4 : widest <= widest_store ? widest_store : widest;
            if (fill_ <= widest_store)
                for (int colour = 0; colour < 16; ++colour)
                    std::fill_n(fills_.data() + colour * fill_, fill_, palette_[colour]);
        }
    }

    // Blocks of 16 output columns where no block takes more than 16 page
    // columns, else of 15, which never do when the letterbox is at least as
    // wide as the page.
    blocks_.clear();
    mixed_.clear();
    block_ = 0;
    if (box_.w >= page_width && has_byte_shuffles()) {
        for (const int width : {16, 15}) {
            bool fits = true;
            blocks_.clear();
            for (int x0 = 0; x0 < box_.w && fits; x0 += width) {
                column_block& b = blocks_.emplace_back();
                // Never past the row's end: the last blocks count from 16
                // columns before it.
                b.first = std::min(columns_[x0].a, page_width - 16);
                for (int i = 0; i < 16; ++i) {
                    const int from = columns_[std::min(x0 + i, box_.w - 1)].a - b.first;
                    fits = fits && from < 16;
                    b.from[i] = static_cast<std::uint8_t>(from);
                }
            }
            if (fits) {
                block_ = width;
                break;
            }
        }
        for (int x = 0; x < box_.w && block_ > 0; ++x) {
            const spread_entry c = columns_[x];
            if (c.a == c.b) continue;
            if (c.b != c.a + 1) block_ = 0;
            mixed_.push_back({x, c.a, column_mix_[x]});
        }
        if (block_ == 0) blocks_.clear(), mixed_.clear();
        for (int k = 0; k < 4; ++k)
            for (int colour = 0; colour < 16; ++colour)
                channels_[k][colour] = static_cast<std::uint8_t>(palette_[colour] >> (8 * k));
    }
    lay_out_pairs(share_of_table);
    line_stride_ = std::size_t(box_.w) + 16;
#if defined(SPREAD_WITH_AVX2)
    mix_lines_ = has_avx2() ? mix_lines_wide : mix_lines_plainly;
#else
    mix_lines_ = mix_lines_plainly;
#endif
    lines_.assign(line_stride_ * 2, 0);
    line_rows_ = {-1, -1};
}

void page_spreader::lay_out_pairs(const std::vector<int>& share_of_table) {
    pairs_.clear();
    pair_mixes_.clear();
    copies_ = 0;
    // Columns that mix nothing make the letterbox a whole multiple of the
    // page's width, so its rows are whole blocks of 16 and, with AVX2,
    // whole pairs of them.
    if (box_.w < page_width || box_.w % 16 != 0 || block_ != 16 || !mixed_.empty()) return;
    if (has_avx2() && box_.w % 32 != 0) return;
    for (const spread_entry& c : columns_)
        if (c.a != c.b) return;
    // Each channel's values, in the order they first come.
    std::array<std::array<std::uint8_t, 4>, 4> values{};
    for (int k = 0; k < 4; ++k) {
        int count = 0;
        for (int colour = 0; colour < 16; ++colour) {
            const auto v = static_cast<std::uint8_t>(palette_[colour] >> (8 * k));
            int place = 0;
            while (place < count && values[k][place] != v)
                ++place;
            if (place == count) {
                if (count == 4) return;
                values[k][count++] = v;
            }
            levels_[k][colour] = static_cast<std::uint8_t>(place);
            levels_by_four_[k][colour] = static_cast<std::uint8_t>(place * 4);
        }
    }
    for (const int share : share_of_table) {
        channel_tables& t = pair_mixes_.emplace_back();
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    t.channel[k][i * 4 + j] = static_cast<std::uint8_t>(
                        spread_math::mix_pixels(std::uint32_t(values[k][i]) << (8 * k),
                                                std::uint32_t(values[k][j]) << (8 * k), share) >>
                        (8 * k));
    }
    // One to four copies of each page column are draw_rows's straight rows.
    const int copies = box_.w / page_width;
    bool copied = box_.w % page_width == 0 && copies <= 4;
    for (int x = 0; x < box_.w && copied; ++x)
        copied = columns_[x].a == x / copies;
    if (copied) copies_ = copies;
    for (int x = 0; x + 32 <= box_.w && has_avx2(); x += 32) {
        block_pair& p = pairs_.emplace_back();
        for (int half = 0; half < 2; ++half) {
            const int x0 = x + half * 16;
            p.x[half] = x0;
            p.first[half] = std::min(columns_[x0].a, page_width - 16);
            for (int c = 0; c < 16; ++c)
                p.from[half * 16 + c] = static_cast<std::uint8_t>(columns_[x0 + c].a - p.first[half]);
        }
    }
}

namespace {

// Page row source spread over the columns [from, to) through the column table.
void spread_row(const std::uint8_t* source, const std::vector<spread_entry>& columns,
                const std::vector<std::uint8_t>& column_mix, const std::vector<std::array<std::uint32_t, 256>>& mixes,
                int from, int to, std::uint32_t* out) {
    for (int x = from; x < to; ++x) {
        const spread_entry c = columns[x];
        *out++ = mixes[column_mix[x]][(source[c.a] & 15) << 4 | (source[c.b] & 15)];
    }
}

// A page row by its column runs: for each page column, the mix with the
// column before (always written, kept only where there is one), then Fill
// copies of its colour in one store, of which its run are kept. Writes up to
// Fill pixels past the row's end.
template <int Fill>
void spread_runs(const std::uint8_t* source, const std::vector<page_spreader::column_step>& steps,
                 const std::vector<std::array<std::uint32_t, 256>>& mixes, const std::uint32_t* fills,
                 std::uint32_t* out) {
    int before = source[0] & 15;
    for (int c = 0; c < page_width; ++c) {
        const int now = source[c] & 15;
        const page_spreader::column_step s = steps[c];
        *out = mixes[s.mix][before << 4 | now];
        out += s.mixed;
        std::memcpy(out, fills + now * Fill, Fill * sizeof(std::uint32_t));
        out += s.run;
        before = now;
    }
}

// The same for runs too wide for one store.
void spread_wide_runs(const std::uint8_t* source, const std::vector<page_spreader::column_step>& steps,
                      const std::vector<std::array<std::uint32_t, 256>>& mixes,
                      const std::array<std::uint32_t, 16>& palette, std::uint32_t* out) {
    int before = source[0] & 15;
    for (int c = 0; c < page_width; ++c) {
        const int now = source[c] & 15;
        const page_spreader::column_step s = steps[c];
        *out = mixes[s.mix][before << 4 | now];
        out += s.mixed;
        out = std::fill_n(out, s.run, palette[now]);
        before = now;
    }
}

#if defined(SPREAD_BY_SHUFFLES)
// Each byte of index looked up in table, every index below 16: WebAssembly's
// own swizzle, which _mm_shuffle_epi8's mapping would mask first.
SHUFFLE_TARGET inline __m128i look_up(__m128i table, __m128i index) {
#if defined(__wasm_simd128__)
    return (__m128i)wasm_i8x16_swizzle((v128_t)table, (v128_t)index);
#else
    return _mm_shuffle_epi8(table, index);
#endif
}

// The lanes of four pixels that the j-th four of their Wide copies each take.
template <int Wide, int J> constexpr int copied_lanes() {
    int lanes = 0;
    for (int i = 0; i < 4; ++i)
        lanes |= (4 * J + i) / Wide << (2 * i);
    return lanes;
}

template <int Wide, int J> SHUFFLE_TARGET inline __m128i copied(__m128i pixels) {
    constexpr int lanes = copied_lanes<Wide, J>();
    return _mm_shuffle_epi32(pixels, lanes);
}

template <int Wide, int... J>
SHUFFLE_TARGET inline void store_copies(__m128i pixels, __m128i* out, std::integer_sequence<int, J...>) {
    (_mm_storeu_si128(out + J, copied<Wide, J>(pixels)), ...);
}

// Four channels of 16 pixels woven into pixels and stored, each Wide times
// side by side.
template <int Wide = 1>
SHUFFLE_TARGET inline void store_block(__m128i b0, __m128i b1, __m128i b2, __m128i b3, std::uint32_t* out) {
    const __m128i low01 = _mm_unpacklo_epi8(b0, b1), high01 = _mm_unpackhi_epi8(b0, b1);
    const __m128i low23 = _mm_unpacklo_epi8(b2, b3), high23 = _mm_unpackhi_epi8(b2, b3);
    auto* o = reinterpret_cast<__m128i*>(out);
    const auto copies = std::make_integer_sequence<int, Wide>{};
    store_copies<Wide>(_mm_unpacklo_epi16(low01, low23), o, copies);
    store_copies<Wide>(_mm_unpackhi_epi16(low01, low23), o + Wide, copies);
    store_copies<Wide>(_mm_unpacklo_epi16(high01, high23), o + 2 * Wide, copies);
    store_copies<Wide>(_mm_unpackhi_epi16(high01, high23), o + 3 * Wide, copies);
}

// A block's 16 colours, from the page row.
SHUFFLE_TARGET inline __m128i block_colours(const std::uint8_t* row, const page_spreader::column_block& b) {
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + b.first));
    return _mm_and_si128(look_up(source, _mm_load_si128(reinterpret_cast<const __m128i*>(b.from.data()))),
                         _mm_set1_epi8(15));
}

SHUFFLE_TARGET inline __m128i load_table(const std::array<std::uint8_t, 16>& table) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data()));
}

// Sixteen page columns' colours.
SHUFFLE_TARGET inline __m128i page_colours(const std::uint8_t* from) {
    return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), _mm_set1_epi8(15));
}

// A page row straight into an output row Wide times the page's width: each
// channel looked up by colour, each pixel stored Wide times.
template <int Wide>
SHUFFLE_TARGET void spread_copies(const std::uint8_t* row, const std::array<std::array<std::uint8_t, 16>, 4>& channels,
                                  std::uint32_t* out) {
    const __m128i c0 = load_table(channels[0]), c1 = load_table(channels[1]);
    const __m128i c2 = load_table(channels[2]), c3 = load_table(channels[3]);
    for (int x = 0; x < page_width; x += 16, out += 16 * Wide) {
        const __m128i colours = page_colours(row + x);
        store_block<Wide>(look_up(c0, colours), look_up(c1, colours), look_up(c2, colours), look_up(c3, colours), out);
    }
}

// Page rows a and b mixed into an output row as wide: each channel looked
// up in the row's table by the places of its two values (see pairs_).
template <int Wide>
SHUFFLE_TARGET void mix_copies(const std::uint8_t* a, const std::uint8_t* b,
                               const std::array<std::array<std::uint8_t, 16>, 4>& levels_by_four,
                               const std::array<std::array<std::uint8_t, 16>, 4>& levels,
                               const page_spreader::channel_tables& mix, std::uint32_t* out) {
    const __m128i h0 = load_table(levels_by_four[0]), h1 = load_table(levels_by_four[1]);
    const __m128i h2 = load_table(levels_by_four[2]), h3 = load_table(levels_by_four[3]);
    const __m128i l0 = load_table(levels[0]), l1 = load_table(levels[1]);
    const __m128i l2 = load_table(levels[2]), l3 = load_table(levels[3]);
    const __m128i t0 = load_table(mix.channel[0]), t1 = load_table(mix.channel[1]);
    const __m128i t2 = load_table(mix.channel[2]), t3 = load_table(mix.channel[3]);
    auto channel = [](__m128i h, __m128i l, __m128i t, __m128i ca, __m128i cb)
                       SHUFFLE_TARGET { return look_up(t, _mm_or_si128(look_up(h, ca), look_up(l, cb))); };
    for (int x = 0; x < page_width; x += 16, out += 16 * Wide) {
        const __m128i ca = page_colours(a + x), cb = page_colours(b + x);
        store_block<Wide>(channel(h0, l0, t0, ca, cb), channel(h1, l1, t1, ca, cb), channel(h2, l2, t2, ca, cb),
                          channel(h3, l3, t3, ca, cb), out);
    }
}

// A page row spread block by block: the block's page columns shuffled into its output
// columns, then each channel of their colours looked up by one more shuffle
// and the four channels woven into pixels. Writes 16 pixels a block, up to
// 16 past the row's end.
SHUFFLE_TARGET void spread_blocks(const std::uint8_t* row, const page_spreader::column_block* first,
                                  const page_spreader::column_block* last, int width,
                                  const std::array<std::array<std::uint8_t, 16>, 4>& channels, std::uint32_t* out) {
    const __m128i c0 = load_table(channels[0]), c1 = load_table(channels[1]);
    const __m128i c2 = load_table(channels[2]), c3 = load_table(channels[3]);
    for (const page_spreader::column_block* b = first; b != last; ++b) {
        const __m128i colours = block_colours(row, *b);
        store_block(look_up(c0, colours), look_up(c1, colours), look_up(c2, colours), look_up(c3, colours), out);
        out += width;
    }
}
#endif

// Lines a and b mixed by b's share in 256ths, channel by channel, as
// mix_pixels does: (a * (256 - share) + b * share) / 256, rounded down. That
// is a + (b - a) * share / 256 rounded down, which in 16-bit lanes is one
// high-half multiply of (b - a) * 128 by share * 2, both in range.
void mix_lines_plainly(const std::uint32_t* a, const std::uint32_t* b, int share, std::uint32_t* out, int n) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i s = _mm_set1_epi16(static_cast<short>(share * 2));
    const __m128i zero = _mm_setzero_si128();
    auto mix_half = [&](__m128i pa, __m128i pb) {
        return _mm_add_epi16(pa, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(pb, pa), 7), s));
    };
    for (; x + 4 <= n; x += 4) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i low = mix_half(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pb, zero));
        const __m128i high = mix_half(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(pb, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
#else
    // Two pixels at a time in 64 bits, each channel in a 16-bit lane.
    const std::uint64_t s = static_cast<std::uint64_t>(share), r = spread_math::full_share - s;
    constexpr std::uint64_t lanes = 0x00FF00FF00FF00FFull;
    for (; x + 2 <= n; x += 2) {
        std::uint64_t pa, pb;
        std::memcpy(&pa, a + x, 8);
        std::memcpy(&pb, b + x, 8);
        const std::uint64_t even = ((pa & lanes) * r + (pb & lanes) * s) >> 8 & lanes;
        const std::uint64_t odd = ((pa >> 8 & lanes) * r + (pb >> 8 & lanes) * s) & ~lanes;
        const std::uint64_t mixed = even | odd;
        std::memcpy(out + x, &mixed, 8);
    }
#endif
    for (; x < n; ++x)
        out[x] = spread_math::mix_pixels(a[x], b[x], share);
}

#if defined(SPREAD_WITH_AVX2)
// The same eight pixels at a time, where the processor has AVX2.
__attribute__((target("avx2"))) void mix_lines_wide(const std::uint32_t* a, const std::uint32_t* b, int share,
                                                    std::uint32_t* out, int n) {
    const __m256i s = _mm256_set1_epi16(static_cast<short>(share * 2));
    const __m256i zero = _mm256_setzero_si256();
    auto mix_half = [&](__m256i pa, __m256i pb) __attribute__((target("avx2"))) {
        return _mm256_add_epi16(pa, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(pb, pa), 7), s));
    };
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x));
        const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + x));
        // Unpacking and packing both work within each 128-bit half, so the
        // pixels come back in their order.
        const __m256i low = mix_half(_mm256_unpacklo_epi8(pa, zero), _mm256_unpacklo_epi8(pb, zero));
        const __m256i high = mix_half(_mm256_unpackhi_epi8(pa, zero), _mm256_unpackhi_epi8(pb, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(low, high));
    }
    mix_lines_plainly(a + x, b + x, share, out + x, n - x);
}

// Two blocks' colours: block one's in the low half, block two's in the high.
__attribute__((target("avx2"))) inline __m256i pair_colours(const std::uint8_t* row,
                                                            const page_spreader::block_pair& p) {
    const __m256i source = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + p.first[0]))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + p.first[1])), 1);
    const __m256i from = _mm256_load_si256(reinterpret_cast<const __m256i*>(p.from.data()));
    return _mm256_and_si256(_mm256_shuffle_epi8(source, from), _mm256_set1_epi8(15));
}

// Four channels of two blocks woven into pixels and stored.
__attribute__((target("avx2"))) inline void store_pair(__m256i b0, __m256i b1, __m256i b2, __m256i b3,
                                                       const page_spreader::block_pair& p, std::uint32_t* out) {
    // Unpacking works within each half: the halves keep to their blocks.
    const __m256i low01 = _mm256_unpacklo_epi8(b0, b1), high01 = _mm256_unpackhi_epi8(b0, b1);
    const __m256i low23 = _mm256_unpacklo_epi8(b2, b3), high23 = _mm256_unpackhi_epi8(b2, b3);
    const __m256i p0 = _mm256_unpacklo_epi16(low01, low23), p1 = _mm256_unpackhi_epi16(low01, low23);
    const __m256i p2 = _mm256_unpacklo_epi16(high01, high23), p3 = _mm256_unpackhi_epi16(high01, high23);
    auto* one = reinterpret_cast<__m256i*>(out + p.x[0]);
    _mm256_storeu_si256(one, _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(one + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
    auto* two = reinterpret_cast<__m256i*>(out + p.x[1]);
    _mm256_storeu_si256(two, _mm256_permute2x128_si256(p0, p1, 0x31));
    _mm256_storeu_si256(two + 1, _mm256_permute2x128_si256(p2, p3, 0x31));
}

__attribute__((target("avx2"))) inline __m256i both_halves(const std::array<std::uint8_t, 16>& table) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

// One page row straight into an output row: each channel looked up by colour.
__attribute__((target("avx2"))) void spread_pairs(const std::uint8_t* row,
                                                  const std::vector<page_spreader::block_pair>& pairs,
                                                  const std::array<std::array<std::uint8_t, 16>, 4>& channels,
                                                  std::uint32_t* out) {
    const __m256i c0 = both_halves(channels[0]), c1 = both_halves(channels[1]);
    const __m256i c2 = both_halves(channels[2]), c3 = both_halves(channels[3]);
    for (const page_spreader::block_pair& p : pairs) {
        const __m256i colours = pair_colours(row, p);
        store_pair(_mm256_shuffle_epi8(c0, colours), _mm256_shuffle_epi8(c1, colours), _mm256_shuffle_epi8(c2, colours),
                   _mm256_shuffle_epi8(c3, colours), p, out);
    }
}

// One channel of a mixed pair: t by the place of a's value, times four, and b's.
__attribute__((target("avx2"))) inline __m256i mix_channel(__m256i h, __m256i l, __m256i t, __m256i ca, __m256i cb) {
    return _mm256_shuffle_epi8(t, _mm256_or_si256(_mm256_shuffle_epi8(h, ca), _mm256_shuffle_epi8(l, cb)));
}

// Page rows a and b mixed straight into an output row: each channel looked
// up in the row's table by the places of its two values.
__attribute__((target("avx2"))) void mix_pairs(const std::uint8_t* a, const std::uint8_t* b,
                                               const std::vector<page_spreader::block_pair>& pairs,
                                               const std::array<std::array<std::uint8_t, 16>, 4>& levels_by_four,
                                               const std::array<std::array<std::uint8_t, 16>, 4>& levels,
                                               const page_spreader::channel_tables& mix, std::uint32_t* out) {
    const __m256i h0 = both_halves(levels_by_four[0]), h1 = both_halves(levels_by_four[1]);
    const __m256i h2 = both_halves(levels_by_four[2]), h3 = both_halves(levels_by_four[3]);
    const __m256i l0 = both_halves(levels[0]), l1 = both_halves(levels[1]);
    const __m256i l2 = both_halves(levels[2]), l3 = both_halves(levels[3]);
    const __m256i t0 = both_halves(mix.channel[0]), t1 = both_halves(mix.channel[1]);
    const __m256i t2 = both_halves(mix.channel[2]), t3 = both_halves(mix.channel[3]);
    for (const page_spreader::block_pair& p : pairs) {
        const __m256i ca = pair_colours(a, p), cb = pair_colours(b, p);
        store_pair(mix_channel(h0, l0, t0, ca, cb), mix_channel(h1, l1, t1, ca, cb), mix_channel(h2, l2, t2, ca, cb),
                   mix_channel(h3, l3, t3, ca, cb), p, out);
    }
}
#endif

// Whether two page rows differ, eight bytes at a time, which compilers
// widen further: a C library's memcmp may go byte by byte (WebAssembly's
// does), and every row is compared every frame.
bool rows_differ(const std::uint8_t* a, const std::uint8_t* b) {
    static_assert(page_width % 8 == 0);
    std::uint64_t differ = 0;
    for (int x = 0; x < page_width; x += 8) {
        std::uint64_t pa, pb;
        std::memcpy(&pa, a + x, 8);
        std::memcpy(&pb, b + x, 8);
        differ |= pa ^ pb;
    }
    return differ != 0;
}

} // namespace

// Through the pointer only where there is a choice: WebAssembly's Asyncify
// (the web page's sleeps) must instrument every function that makes an
// indirect call, and with it the spread's loops.
void page_spreader::mix_lines(const std::uint32_t* a, const std::uint32_t* b, int share, std::uint32_t* out,
                              int n) const {
#if defined(SPREAD_WITH_AVX2)
    mix_lines_(a, b, share, out, n);
#else
    mix_lines_plainly(a, b, share, out, n);
#endif
}

const std::uint32_t* page_spreader::spread_line(const page& picture, int row) {
    for (int slot = 0; slot < 2; ++slot)
        if (line_rows_[slot] == row) {
            line_next_ = slot ^ 1;
            return lines_.data() + slot * line_stride_;
        }
    const int slot = line_next_;
    line_next_ ^= 1;
    line_rows_[slot] = row;
    std::uint32_t* line = lines_.data() + slot * line_stride_;
    const std::uint8_t* source = picture.data() + row * page_width;
#if defined(SPREAD_BY_SHUFFLES)
    if (block_ > 0) {
        spread_blocks(source, blocks_.data(), blocks_.data() + blocks_.size(), block_, channels_, line);
        for (const mixed_column& m : mixed_)
            line[m.x] = mixes_[m.mix][(source[m.a] & 15) << 4 | (source[m.a + 1] & 15)];
        return line;
    }
#endif
    switch (steps_.empty() ? 0 : fill_) {
    case 0:
        spread_row(source, columns_, column_mix_, mixes_, 0, box_.w, line);
        break;
    case 2:
        spread_runs<2>(source, steps_, mixes_, fills_.data(), line);
        break;
    case 4:
        spread_runs<4>(source, steps_, mixes_, fills_.data(), line);
        break;
    case widest_store:
        spread_runs<widest_store>(source, steps_, mixes_, fills_.data(), line);
        break;
    default:
        spread_wide_runs(source, steps_, mixes_, palette_, line);
        break;
    }
    return line;
}

area page_spreader::draw(const page& picture, bool everything, const spread_target& target) {
    if (target.pixels == nullptr || target.w != w_ || target.h != h_ || box_.w <= 0 || box_.h <= 0) return {};
    if (!take_changes(picture, everything)) return {};

    int top = -1, bottom = -1;
    for (int y = 0; y < box_.h; ++y) {
        const spread_entry e = rows_[y];
        if (!row_changed_[e.a] && !row_changed_[e.b]) continue;
        auto* bytes = static_cast<std::uint8_t*>(target.pixels) + std::size_t(box_.y + y) * target.pitch;
        std::uint32_t* out = reinterpret_cast<std::uint32_t*>(bytes) + box_.x;
        if (top < 0) top = y;
        bottom = y;
#if defined(SPREAD_WITH_AVX2)
        if (!pairs_.empty()) {
            const std::uint8_t* a = picture.data() + e.a * page_width;
            if (e.a != e.b)
                mix_pairs(a, picture.data() + e.b * page_width, pairs_, levels_by_four_, levels_,
                          pair_mixes_[row_mix_[y]], out);
            else if (y > 0 && rows_[y - 1].a == e.a && rows_[y - 1].b == e.a)
                std::memcpy(out, bytes - target.pitch + box_.x * sizeof(std::uint32_t),
                            std::size_t(box_.w) * sizeof(std::uint32_t)); // drawn just now
            else
                spread_pairs(a, pairs_, channels_, out);
            continue;
        }
#endif
        line_row(picture, e, out);
    }
    if (top < 0) return {};
    return {box_.x, box_.y + top, box_.w, bottom - top + 1};
}

bool page_spreader::take_changes(const page& picture, bool everything) {
    bool any = false;
    for (int r = 0; r < page_height; ++r) {
        const std::uint8_t* now = picture.data() + r * page_width;
        std::uint8_t* before = shown_->data() + r * page_width;
        row_changed_[r] = everything || rows_differ(now, before);
        if (row_changed_[r]) {
            std::memcpy(before, now, page_width);
            any = true;
        }
    }
    line_rows_ = {-1, -1};
    return any;
}

page_spreader::row_span page_spreader::changed_rows(int y0, int y1) const {
    auto changed = [&](int y) { return row_changed_[rows_[y].a] || row_changed_[rows_[y].b]; };
    int from = y0, to = y1;
    while (from < to && !changed(from))
        ++from;
    while (to > from && !changed(to - 1))
        --to;
    return {from, to};
}

void page_spreader::line_row(const page& picture, spread_entry e, std::uint32_t* out) {
    const std::uint32_t* a = spread_line(picture, e.a);
    if (e.a == e.b)
        std::memcpy(out, a, std::size_t(box_.w) * sizeof(std::uint32_t));
    else
        mix_lines(a, spread_line(picture, e.b), e.share, out, box_.w);
}

void page_spreader::draw_rows(const page& picture, int y0, int y1, std::uint32_t* out) {
    const std::size_t row_bytes = std::size_t(box_.w) * sizeof(std::uint32_t);
    for (int y = y0; y < y1; ++y, out += box_.w) {
        const spread_entry e = rows_[y];
#if defined(SPREAD_BY_SHUFFLES)
        // Rows of copied columns are made straight in out, with no line.
        if (copies_ > 0) {
            const std::uint8_t* a = picture.data() + e.a * page_width;
            if (e.a != e.b)
                mix_copied_row(a, picture.data() + e.b * page_width, pair_mixes_[row_mix_[y]], out);
            else if (y > y0 && rows_[y - 1].a == e.a && rows_[y - 1].b == e.a)
                std::memcpy(out, out - box_.w, row_bytes); // made just now
            else
                copy_row(a, out);
            continue;
        }
#endif
        line_row(picture, e, out);
    }
}

#if defined(SPREAD_BY_SHUFFLES)
void page_spreader::copy_row(const std::uint8_t* a, std::uint32_t* out) const {
    switch (copies_) {
    case 1:
        return spread_copies<1>(a, channels_, out);
    case 2:
        return spread_copies<2>(a, channels_, out);
    case 3:
        return spread_copies<3>(a, channels_, out);
    default:
        return spread_copies<4>(a, channels_, out);
    }
}

void page_spreader::mix_copied_row(const std::uint8_t* a, const std::uint8_t* b, const channel_tables& mix,
                                   std::uint32_t* out) const {
    switch (copies_) {
    case 1:
        return mix_copies<1>(a, b, levels_by_four_, levels_, mix, out);
    case 2:
        return mix_copies<2>(a, b, levels_by_four_, levels_, mix, out);
    case 3:
        return mix_copies<3>(a, b, levels_by_four_, levels_, mix, out);
    default:
        return mix_copies<4>(a, b, levels_by_four_, levels_, mix, out);
    }
}
#endif

area page_spreader::reach(int x, int y, int w, int h) const {
    if (box_.w <= 0 || box_.h <= 0 || w <= 0 || h <= 0) return {};
    // The first and last output lines whose sources meet [from, from + n).
    auto lines = [](const std::vector<spread_entry>& table, int from, int n) {
        int first = -1, last = -1;
        for (int i = 0; i < static_cast<int>(table.size()); ++i) {
            if (table[i].b >= from && table[i].a < from + n) {
                if (first < 0) first = i;
                last = i;
            }
        }
        return std::array<int, 2>{first, last};
    };
    const auto [x0, x1] = lines(columns_, x, w);
    const auto [y0, y1] = lines(rows_, y, h);
    if (x0 < 0 || y0 < 0) return {};
    return {box_.x + x0, box_.y + y0, x1 - x0 + 1, y1 - y0 + 1};
}

void page_spreader::draw_part(const page& picture, area r, std::uint32_t* out) const {
    const int from = r.x - box_.x;
    for (int y = r.y - box_.y; y < r.y - box_.y + r.h; ++y, out += r.w) {
        const spread_entry e = rows_[y];
        spread_row(picture.data() + e.a * page_width, columns_, column_mix_, mixes_, from, from + r.w, out);
        if (e.a == e.b) continue;
        // The lower row beside the upper one, then the two mixed.
        for (int x = 0; x < r.w; ++x) {
            const spread_entry c = columns_[from + x];
            const std::uint8_t* b = picture.data() + e.b * page_width;
            const std::uint32_t lower = mixes_[column_mix_[from + x]][(b[c.a] & 15) << 4 | (b[c.b] & 15)];
            out[x] = spread_math::mix_pixels(out[x], lower, e.share);
        }
    }
}
