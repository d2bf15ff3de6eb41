// The fonts the program carries, generated at build time: two stroked fonts
// (roman triplex, roman simplex) and the VGA 8 x 8 and 8 x 16 bitmap fonts.
#pragma once
#include <cstdint>

// A stroked glyph: a run of points in its font's point table, in font units
// with y growing downwards and x measured from the glyph's centre line.
struct StrokeGlyph {
  int8_t left, right;     // advance = right - left, in font units
  uint16_t first, count;  // range in the font's point table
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
  int cap_top;   // y of the top of a capital H (font units, y down)
  int baseline;  // y of the baseline
};

constexpr int STROKE_FIRST_CHAR = 32;
constexpr int STROKE_LAST_CHAR = 126;

// The size of the stroked fonts on screen: the height of "H" in pixel rows at
// user size 1/1 (and at the fixed size 4), in tenths of a row at the finest.
// Every other size scales from here, so these two numbers decide whether the
// texts fit their boxes: the 17 help lines at a pitch of textheight("H") + 4,
// the message log at 14/10 with a 14-pixel pitch, the program name in the
// title bar, the button captions at 57/100 by 1/2.
// The small font at 7.5 draws "H" 8 rows high at 1/1, where the help text
// needs them (at 7 an e cannot be told from an a), and 10 rows high at 14/10,
// where a descender (g, p, y) ends a row above the capitals of the log line
// below and a 26-character message fits the log's 213 pixels.
constexpr double SMALL_FONT_CAP_PIXELS = 7.5;
constexpr double TRIPLEX_FONT_CAP_PIXELS = 15;
// Room above the small font's capitals, in its font units: one pixel row at
// every size the program uses. Text placed at y then starts a row below y, so
// a help reference's label sits inside its frame, whose top line is y, and
// the white line of a lit frame does not cover the capitals' tops.
constexpr int SMALL_FONT_TOP_SPACE_UNITS = 3;

extern const StrokeFont font_triplex;
extern const StrokeFont font_small;
extern const uint8_t font_vga8[256 * 8];    // 8 rows a glyph, bit 7 leftmost
extern const uint8_t font_vga16[256 * 16];  // 16 rows a glyph
