// The text screen's 8 x 14 font: one byte per glyph row, bit 7 leftmost.
#pragma once

#include <cstdint>

constexpr int glyph_width = 8;
constexpr int glyph_height = 14;

extern const std::uint8_t font_8x14[256][glyph_height];
