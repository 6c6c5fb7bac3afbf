#include "platform/spread/page_spreader.h"

#include <algorithm>
#include <cstring>

using spread_math::area;
using spread_math::spread_entry;

void page_spreader::lay_out(int w, int h, const std::array<std::uint32_t, 16>& palette) {
    w_ = w;
    h_ = h;
    palette_ = palette;
    box_ = spread_math::letterbox({w, h});
    columns_per_page_column_ = box_.w % page_width == 0 ? box_.w / page_width : 0;

    // One mixing table per share that occurs; share 0 first.
    std::array<int, spread_math::full_share> table_of{};
    table_of.fill(-1);
    mixes_.clear();
    auto table_for = [&](int share) {
        if (table_of[share] < 0) {
            table_of[share] = static_cast<int>(mixes_.size());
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
    lines_.assign(std::size_t(box_.w) * 2, 0);
    line_rows_ = {-1, -1};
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

// A page row with each column k pixels wide; the common factors get loops the
// compiler unrolls.
void widen_row(const std::uint8_t* source, const std::array<std::uint32_t, 16>& palette, int k, std::uint32_t* out) {
    if (k == 2) {
        for (int x = 0; x < page_width; ++x)
            out[2 * x] = out[2 * x + 1] = palette[source[x] & 15];
    } else if (k == 1) {
        for (int x = 0; x < page_width; ++x)
            out[x] = palette[source[x] & 15];
    } else {
        for (int x = 0; x < page_width; ++x)
            std::fill_n(out + x * k, k, palette[source[x] & 15]);
    }
}

// Two page rows mixed through one table, each column k pixels wide.
void widen_mixed_rows(const std::uint8_t* a, const std::uint8_t* b, const std::array<std::uint32_t, 256>& mix, int k,
                      std::uint32_t* out) {
    if (k == 2) {
        for (int x = 0; x < page_width; ++x)
            out[2 * x] = out[2 * x + 1] = mix[(a[x] & 15) << 4 | (b[x] & 15)];
    } else {
        for (int x = 0; x < page_width; ++x)
            std::fill_n(out + x * k, k, mix[(a[x] & 15) << 4 | (b[x] & 15)]);
    }
}

} // namespace

const std::uint32_t* page_spreader::expanded_line(const page& picture, int row) {
    for (int slot = 0; slot < 2; ++slot)
        if (line_rows_[slot] == row) return lines_.data() + std::size_t(slot) * box_.w;
    // Rows come in order, so the slot not used last holds the older row.
    const int slot = line_next_;
    line_next_ ^= 1;
    line_rows_[slot] = row;
    std::uint32_t* line = lines_.data() + std::size_t(slot) * box_.w;
    spread_row(picture.data() + row * page_width, columns_, column_mix_, mixes_, 0, box_.w, line);
    return line;
}

area page_spreader::draw(const page& picture, bool everything, const spread_target& target) {
    if (target.pixels == nullptr || target.w != w_ || target.h != h_ || box_.w <= 0 || box_.h <= 0) return {};
    bool any = false;
    for (int r = 0; r < page_height; ++r) {
        const std::uint8_t* now = picture.data() + r * page_width;
        std::uint8_t* before = shown_->data() + r * page_width;
        row_changed_[r] = everything || std::memcmp(now, before, page_width) != 0;
        if (row_changed_[r]) {
            std::memcpy(before, now, page_width);
            any = true;
        }
    }
    if (!any) return {};
    line_rows_ = {-1, -1};

    const int k = columns_per_page_column_;
    const std::size_t row_bytes = std::size_t(box_.w) * sizeof(std::uint32_t);
    auto output_row = [&](int y) {
        auto* bytes = static_cast<std::uint8_t*>(target.pixels) + std::size_t(box_.y + y) * target.pitch;
        return reinterpret_cast<std::uint32_t*>(bytes) + box_.x;
    };
    int top = -1, bottom = -1;
    int pure_row = -1; // the page row last drawn alone, and where
    const std::uint32_t* pure_out = nullptr;
    for (int y = 0; y < box_.h; ++y) {
        const spread_entry e = rows_[y];
        if (!row_changed_[e.a] && !row_changed_[e.b]) continue;
        std::uint32_t* out = output_row(y);
        const std::uint8_t* a = picture.data() + e.a * page_width;
        if (e.a == e.b) {
            if (e.a == pure_row) {
                std::memcpy(out, pure_out, row_bytes);
            } else if (k > 0) {
                widen_row(a, palette_, k, out);
            } else {
                spread_row(a, columns_, column_mix_, mixes_, 0, box_.w, out);
            }
            pure_row = e.a;
            pure_out = out;
        } else if (k > 0) {
            widen_mixed_rows(a, picture.data() + e.b * page_width, mixes_[row_mix_[y]], k, out);
        } else {
            const std::uint32_t* la = expanded_line(picture, e.a);
            const std::uint32_t* lb = expanded_line(picture, e.b);
            for (int x = 0; x < box_.w; ++x)
                out[x] = spread_math::mix_pixels(la[x], lb[x], e.share);
        }
        if (top < 0) top = y;
        bottom = y;
    }
    if (top < 0) return {};
    return {box_.x, box_.y + top, box_.w, bottom - top + 1};
}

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
