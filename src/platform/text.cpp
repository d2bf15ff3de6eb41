// Text in the graphics library: the 8 x 8 bitmap font scaled by whole
// numbers, and the two stroked fonts drawn as line segments at a user or
// fixed scale.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/bgi.h"
#include "platform/fonts.h"
#include "platform/graphics_state.h"

namespace {

constexpr int MAX_FIXED_SIZE = 10;
// The stroked fonts' fixed sizes scale their user size 1/1 by size / 4.
constexpr int STROKE_NATURAL_SIZE = 4;

// Rounds a / b to the nearest whole number, halves upwards, for any sign:
// a glyph then looks the same wherever the pen stands.
int64_t round_div(int64_t a, int64_t b) {
  const int64_t n = 2 * a + b, d = 2 * b;
  return n >= 0 ? n / d : -((-n + d - 1) / d);
}

const StrokeFont* stroke_font(int font) {
  if (font == TRIPLEX_FONT) return &font_triplex;
  if (font == SMALL_FONT) return &font_small;
  return nullptr;
}

// Tenths of a row from the top to the bottom row of "H" at 1/1.
int64_t cap_steps_tenths(int font) {
  const double rows = font == TRIPLEX_FONT ? TRIPLEX_FONT_CAP_PIXELS : SMALL_FONT_CAP_PIXELS;
  return std::max<int64_t>(0, std::llround((rows - 1) * 10));
}

// Font units to pixels, as a fraction num / den for each axis.
struct StrokeScale {
  int64_t num_x, den_x, num_y, den_y;
};

StrokeScale stroke_scale(const TextSettings& t, const StrokeFont& f) {
  int64_t mx = t.multx, dx = t.divx, my = t.multy, dy = t.divy;
  if (t.size != USER_CHAR_SIZE) {
    mx = my = std::clamp(t.size, 1, MAX_FIXED_SIZE);
    dx = dy = STROKE_NATURAL_SIZE;
  }
  // The capital H's height in font units maps to the steps between its top
  // and bottom row.
  const int64_t cap_units = std::max(1, f.baseline - f.cap_top) * 10;
  const int64_t steps = cap_steps_tenths(t.font);
  return {steps * mx, cap_units * dx, steps * my, cap_units * dy};
}

// Pixel rows between the text's top and its capitals at this scale.
int top_space(const TextSettings& t, const StrokeScale& s) {
  if (t.font != SMALL_FONT) return 0;
  return static_cast<int>(round_div(SMALL_FONT_TOP_SPACE_UNITS * s.num_y, s.den_y));
}

const StrokeGlyph* stroke_glyph(const StrokeFont& f, unsigned char c) {
  if (c < STROKE_FIRST_CHAR || c > STROKE_LAST_CHAR) return nullptr;
  const int i = c - STROKE_FIRST_CHAR;
  return i < f.glyph_count ? &f.glyphs[i] : nullptr;
}

int bitmap_size(const TextSettings& t) { return std::clamp(t.size, 1, MAX_FIXED_SIZE); }

// A character the stroked fonts lack draws nothing and takes the room of "?",
// so a line keeps its layout.
int char_advance(const TextSettings& t, unsigned char c) {
  const StrokeFont* f = stroke_font(t.font);
  if (!f) return 8 * bitmap_size(t);
  const StrokeGlyph* g = stroke_glyph(*f, c);
  if (!g) g = stroke_glyph(*f, '?');
  if (!g) return 0;
  const StrokeScale s = stroke_scale(t, *f);
  return static_cast<int>(round_div(static_cast<int64_t>(g->right - g->left) * s.num_x, s.den_x));
}

int text_height(const TextSettings& t) {
  const StrokeFont* f = stroke_font(t.font);
  if (!f) return 8 * bitmap_size(t);
  const StrokeScale s = stroke_scale(t, *f);
  return static_cast<int>(
             round_div(static_cast<int64_t>(f->baseline - f->cap_top) * s.num_y, s.den_y)) +
         1;
}

int text_width(const TextSettings& t, const char* text) {
  if (!text) return 0;
  int w = 0;
  for (const char* p = text; *p; ++p) w += char_advance(t, static_cast<unsigned char>(*p));
  return w;
}

void draw_bitmap_char(const ClipRect& clip, int x, int y, int size, unsigned char c, int colour) {
  const uint8_t* rows = &font_vga8[c * 8];
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      if (!(rows[row] & (0x80 >> col))) continue;
      for (int dy = 0; dy < size; ++dy) {
        for (int dx = 0; dx < size; ++dx) {
          graphics_plot(clip, x + col * size + dx, y + row * size + dy, colour);
        }
      }
    }
  }
}

void draw_stroke_char(const ClipRect& clip, const StrokeFont& f, const StrokeScale& s, int x, int y,
                      const StrokeGlyph& g, int colour) {
  int px = 0, py = 0;
  for (int i = 0; i < g.count; ++i) {
    const StrokePoint& p = f.points[g.first + i];
    const int nx = x + static_cast<int>(round_div((p.x - g.left) * s.num_x, s.den_x));
    const int ny = y + static_cast<int>(round_div((p.y - f.cap_top) * s.num_y, s.den_y));
    if (p.pen_up) {
      // A stroke of one point is a dot.
      const bool lone = i + 1 >= g.count || f.points[g.first + i + 1].pen_up;
      if (lone) graphics_plot(clip, nx, ny, colour);
    } else {
      graphics_line(clip, px, py, nx, ny, colour, 0xFFFF);
    }
    px = nx;
    py = ny;
  }
}

}  // namespace

void settextstyle(int font, int direction, int size) {
  GraphicsState& st = graphics_state();
  if (font < DEFAULT_FONT || font > SMALL_FONT) {
    st.result = grFontNotFound;
    return;
  }
  st.text.font = font;
  st.text.direction = direction;
  st.text.size = std::clamp(size, 0, MAX_FIXED_SIZE);
}

void settextjustify(int horiz, int vert) {
  GraphicsState& st = graphics_state();
  if (horiz < LEFT_TEXT || horiz > RIGHT_TEXT || vert < BOTTOM_TEXT || vert > TOP_TEXT) {
    st.result = grError;
    return;
  }
  st.text.horiz = horiz;
  st.text.vert = vert;
}

// A zero or negative factor would make text vanish or turn it inside out; the
// call is refused and the old size stays.
void setusercharsize(int multx, int divx, int multy, int divy) {
  GraphicsState& st = graphics_state();
  if (multx <= 0 || divx <= 0 || multy <= 0 || divy <= 0) {
    st.result = grError;
    return;
  }
  st.text.multx = multx;
  st.text.divx = divx;
  st.text.multy = multy;
  st.text.divy = divy;
}

int textwidth(const char* text) { return text_width(graphics_state().text, text); }

// Every string is as high as "H": the height depends on the font and size only.
int textheight(const char* /*text*/) { return text_height(graphics_state().text); }

// Text is drawn horizontally whatever the direction: the program writes
// nothing vertical.
void outtextxy(int x, int y, const char* text) {
  if (!text || !*text) return;
  const GraphicsState& st = graphics_state();
  const TextSettings& t = st.text;
  const ClipRect clip = graphics_clip();
  const int width = text_width(t, text), height = text_height(t);
  int left = std::clamp(x, -(1 << 20), 1 << 20) + st.viewport.left;
  int top = std::clamp(y, -(1 << 20), 1 << 20) + st.viewport.top;
  if (t.horiz == CENTER_TEXT) left -= width / 2;
  if (t.horiz == RIGHT_TEXT) left -= width;
  if (t.vert == CENTER_TEXT) top -= height / 2;
  if (t.vert == BOTTOM_TEXT) top -= height - 1;

  const StrokeFont* f = stroke_font(t.font);
  const StrokeScale s = f ? stroke_scale(t, *f) : StrokeScale{};
  if (f) top += top_space(t, s);
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!f) {
      draw_bitmap_char(clip, left, top, bitmap_size(t), c, st.colour);
    } else if (const StrokeGlyph* g = stroke_glyph(*f, c)) {
      draw_stroke_char(clip, *f, s, left, top, *g, st.colour);
    }
    left += char_advance(t, c);
    if (left > (1 << 21)) break;  // far beyond the screen's right edge
  }
  graphics_flush();
}
