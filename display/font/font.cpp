/*
 * Defines the glyph table from rows included at compile time.
 */
#include "display/font/font.h"

const std::uint8_t font_8x14[256][glyph_height] = {
#include "font_8x14.inc"
};
