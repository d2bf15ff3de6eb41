// The fonts the program carries, generated at build time: two stroked fonts
// (roman triplex, roman simplex) and the VGA 8 x 8 and 8 x 16 bitmap fonts.
#pragma once
#include <cstdint>

struct StrokeGlyph {
  int8_t left, right;        // advance = right - left, in font units
  uint16_t first, count;     // range in the font's point table
};
// A point of a stroke path; pen_up marks the start of a new stroke.
struct StrokePoint {
  int8_t x, y;
  uint8_t pen_up;
};
struct StrokeFont {
  const StrokeGlyph* glyphs;  // for characters 32..126 (index c - 32)
  int glyph_count;
  const StrokePoint* points;
  int cap_top;               // y of the top of a capital H (font units, y down)
  int baseline;              // y of the baseline
};

extern const StrokeFont font_triplex;
extern const StrokeFont font_small;
extern const uint8_t font_vga8[256 * 8];    // 8 rows a glyph, bit 7 leftmost
extern const uint8_t font_vga16[256 * 16];  // 16 rows a glyph
