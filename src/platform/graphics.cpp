// The graphics library's screen, viewport, drawing state, lines, bars,
// pixels and palette.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/starting_state.h"
#include "platform/backend.h"
#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "platform/graphics_state.h"
#include "platform/platform.h"

extern const int egavga_driver_data = 0;
extern const int small_font_data = 0;
extern const int triplex_font_data = 0;

namespace {

constexpr int MAX_X = SCREEN_W - 1;
constexpr int MAX_Y = SCREEN_H - 1;

// What initgraph leaves; drawing before initgraph starts from here too.
constexpr GraphicsState initial_state() {
  GraphicsState s{};
  s.result = grOk;
  s.viewport = {0, 0, MAX_X, MAX_Y, 1};
  s.colour = 15;
  s.line = {SOLID_LINE, 0xFFFF, NORM_WIDTH};
  s.line_pattern = 0xFFFF;
  s.fill_pattern = SOLID_FILL;
  s.fill_colour = 15;
  s.text = {DEFAULT_FONT, HORIZ_DIR, 1, LEFT_TEXT, TOP_TEXT, 1, 1, 1, 1};
  return s;
}

constinit GraphicsState state = initial_state();
bool picture_changed = false;

// Whether n pixels from row all have colour c, eight at a time. The first
// pixel of another colour settles it: most rows drawn change.
bool row_is(const uint8_t* row, size_t n, uint8_t c) {
  const uint64_t eight = 0x0101010101010101ull * c;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, row + i, 8);
    if (word != eight) return false;
  }
  for (; i < n; ++i)
    if (row[i] != c) return false;
  return true;
}

// Keeps coordinates far from overflow while leaving every line that can
// reach the screen exactly as given.
constexpr int COORD_LIMIT = 1 << 20;
int tame(int v) { return std::clamp(v, -COORD_LIMIT, COORD_LIMIT); }

unsigned pattern_of_style(int style, unsigned user_pattern) {
  switch (style) {
    case DOTTED_LINE: return 0xCCCC;
    case CENTER_LINE: return 0xFC78;
    case DASHED_LINE: return 0xF8F8;
    case USERBIT_LINE: return user_pattern & 0xFFFF;
    default: return 0xFFFF;
  }
}

// A line in the current colour and style, viewport coordinates. Thick lines
// are three pixels wide across their major direction.
void styled_line(int x1, int y1, int x2, int y2) {
  const ClipRect clip = graphics_clip();
  const int ox = state.viewport.left, oy = state.viewport.top;
  x1 = tame(x1) + ox;
  y1 = tame(y1) + oy;
  x2 = tame(x2) + ox;
  y2 = tame(y2) + oy;
  if (state.line.thickness == THICK_WIDTH) {
    const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
    for (int d = -1; d <= 1; ++d) {
      const int dx = steep ? d : 0, dy = steep ? 0 : d;
      graphics_line(clip, x1 + dx, y1 + dy, x2 + dx, y2 + dy, state.colour, state.line_pattern);
    }
  } else {
    graphics_line(clip, x1, y1, x2, y2, state.colour, state.line_pattern);
  }
}

}  // namespace

GraphicsState& graphics_state() { return state; }

void graphics_state_reset() {
  const bool open = state.open;
  state = initial_state();
  state.open = open;
}

namespace {
const StartingState graphics_start(graphics_state_reset);
}  // namespace

ClipRect graphics_clip() {
  if (state.viewport.clip) {
    return {state.viewport.left, state.viewport.top, state.viewport.right, state.viewport.bottom};
  }
  return {0, 0, MAX_X, MAX_Y};
}

void graphics_plot(const ClipRect& clip, int x, int y, int colour) {
  if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom) return;
  uint8_t& p = framebuffer().pixels[y * SCREEN_W + x];
  const uint8_t c = static_cast<uint8_t>(colour & 0x0F);
  if (p != c) {
    p = c;
    picture_changed = true;
  }
}

// Whole rows are written at once: the screen is mostly bars and straight
// lines, and pixel by pixel they cost most of the drawing time. The picture
// only counts as changed when some pixel really took a new value.
void graphics_fill_row(const ClipRect& clip, int y, int x1, int x2, int colour) {
  if (y < clip.top || y > clip.bottom) return;
  x1 = std::max(x1, clip.left);
  x2 = std::min(x2, clip.right);
  if (x1 > x2) return;
  uint8_t* row = framebuffer().pixels + y * SCREEN_W + x1;
  const size_t n = static_cast<size_t>(x2 - x1) + 1;
  const uint8_t c = static_cast<uint8_t>(colour & 0x0F);
  if (!picture_changed) picture_changed = !row_is(row, n, c);
  std::memset(row, c, n);
}

void graphics_put_row(const ClipRect& clip, int y, int x, const uint8_t* colours, int n) {
  if (y < clip.top || y > clip.bottom || n <= 0) return;
  const long long first = std::max<long long>(x, clip.left);
  const long long last = std::min<long long>(static_cast<long long>(x) + n - 1, clip.right);
  if (first > last) return;
  uint8_t* row = framebuffer().pixels + y * SCREEN_W + first;
  const uint8_t* from = colours + (first - x);
  const size_t count = static_cast<size_t>(last - first) + 1;
  if (!picture_changed) picture_changed = std::memcmp(row, from, count) != 0;
  std::memcpy(row, from, count);
}

namespace {

// A horizontal or vertical line: the frames and the dotted edges of every
// window. Only the steps that land inside the clip rectangle are walked.
// True when some pixel took a new value.
bool straight_line(const ClipRect& clip, int x1, int y1, int x2, int y2, uint8_t c,
                   unsigned pattern) {
  uint8_t* const pixels = framebuffer().pixels;
  const int sx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
  const int sy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
  const int length = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
  const bool across = sx != 0;
  const int from = across ? x1 : y1, step = across ? sx : sy;
  const int low = across ? clip.left : clip.top, high = across ? clip.right : clip.bottom;
  const int fixed = across ? y1 : x1;
  const bool fixed_inside = across ? (fixed >= clip.top && fixed <= clip.bottom)
                                   : (fixed >= clip.left && fixed <= clip.right);
  if (!fixed_inside) return false;
  int k0 = 0, k1 = length;
  if (step > 0) {
    k0 = std::max(k0, low - from);
    k1 = std::min(k1, high - from);
  } else if (step < 0) {
    k0 = std::max(k0, from - high);
    k1 = std::min(k1, from - low);
  } else if (from < low || from > high) {
    k1 = -1;
  }
  bool changed = false;
  for (int k = k0; k <= k1; ++k) {
    if (!(pattern & (0x8000u >> (k & 15)))) continue;
    const int along = from + k * step;
    uint8_t& p = across ? pixels[fixed * SCREEN_W + along] : pixels[along * SCREEN_W + fixed];
    changed |= p != c;
    p = c;
  }
  return changed;
}

// Any other line, step by step (Bresenham), each pixel clipped on its own.
bool sloped_line(const ClipRect& clip, int x1, int y1, int x2, int y2, uint8_t c,
                 unsigned pattern) {
  uint8_t* const pixels = framebuffer().pixels;
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  bool changed = false;
  for (unsigned k = 0;; ++k) {
    if ((pattern & (0x8000u >> (k & 15))) && x >= clip.left && x <= clip.right && y >= clip.top &&
        y <= clip.bottom) {
      uint8_t& p = pixels[y * SCREEN_W + x];
      changed |= p != c;
      p = c;
    }
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return changed;
}

}  // namespace

void graphics_line(const ClipRect& clip, int x1, int y1, int x2, int y2, int colour,
                   unsigned pattern) {
  const bool solid = (pattern & 0xFFFF) == 0xFFFF;
  if (y1 == y2 && solid) {
    graphics_fill_row(clip, y1, std::min(x1, x2), std::max(x1, x2), colour);
    return;
  }
  const uint8_t c = static_cast<uint8_t>(colour & 0x0F);
  const bool changed = x1 == x2 || y1 == y2 ? straight_line(clip, x1, y1, x2, y2, c, pattern)
                                            : sloped_line(clip, x1, y1, x2, y2, c, pattern);
  if (changed) picture_changed = true;
}

void graphics_flush() {
  if (picture_changed) {
    picture_changed = false;
    framebuffer_touch();
  }
}

int registerfarbgifont(const void* font) {
  if (font == &triplex_font_data) return TRIPLEX_FONT;
  if (font == &small_font_data) return SMALL_FONT;
  state.result = grInvalidFont;
  return grInvalidFont;
}

int registerbgidriver(const void* driver) {
  if (driver == &egavga_driver_data) return VGA;
  state.result = grInvalidDriver;
  return grInvalidDriver;
}

// The drivers are carried in the program, so the driver path is not looked at.
void initgraph(int* driver, int* mode, const char* /*path*/) {
  if (!platform_backend().open_display()) {
    state.open = false;
    state.result = grNotDetected;
    if (driver) *driver = grNotDetected;
    return;
  }
  state.open = true;
  graphics_state_reset();
  framebuffer_reset();
  if (driver) *driver = VGA;
  if (mode) *mode = VGAHI;
}

void closegraph() {
  if (!state.open) return;
  state.open = false;
  platform_backend().close_display();
}

int graphresult() {
  const int r = state.result;
  state.result = grOk;
  return r;
}

bool graphics_open() { return state.open; }
int getmaxx() { return MAX_X; }
int getmaxy() { return MAX_Y; }

void setviewport(int left, int top, int right, int bottom, int clip) {
  if (left < 0 || top < 0 || right > MAX_X || bottom > MAX_Y || left > right || top > bottom) {
    state.result = grError;
    return;
  }
  state.viewport = {left, top, right, bottom, clip};
  state.cp_x = 0;
  state.cp_y = 0;
}

void setcolor(int colour) { state.colour = colour & 0x0F; }
int getcolor() { return state.colour; }

void setlinestyle(int style, unsigned pattern, int thickness) {
  if (style < SOLID_LINE || style > USERBIT_LINE ||
      (thickness != NORM_WIDTH && thickness != THICK_WIDTH)) {
    state.result = grError;
    return;
  }
  state.line = {style, style == USERBIT_LINE ? (pattern & 0xFFFF) : pattern, thickness};
  state.line_pattern = pattern_of_style(style, pattern);
}

// Patterns other than empty and solid fill solidly: the program uses no other.
void setfillstyle(int pattern, int colour) {
  state.fill_pattern = pattern;
  state.fill_colour = colour & 0x0F;
}

void moveto(int x, int y) {
  state.cp_x = tame(x);
  state.cp_y = tame(y);
}
int getx() { return state.cp_x; }
int gety() { return state.cp_y; }

void lineto(int x, int y) {
  styled_line(state.cp_x, state.cp_y, x, y);
  moveto(x, y);
  graphics_flush();
}

void line(int x1, int y1, int x2, int y2) {
  styled_line(x1, y1, x2, y2);
  graphics_flush();
}

// Each side is a line of its own, drawn left to right and top to bottom, so
// a pattern starts afresh at the corners.
void rectangle(int left, int top, int right, int bottom) {
  styled_line(left, top, right, top);
  styled_line(left, bottom, right, bottom);
  styled_line(left, top, left, bottom);
  styled_line(right, top, right, bottom);
  graphics_flush();
}

void bar(int left, int top, int right, int bottom) {
  const int colour = state.fill_pattern == EMPTY_FILL ? 0 : state.fill_colour;
  const ClipRect clip = graphics_clip();
  const int ox = state.viewport.left, oy = state.viewport.top;
  int l = tame(std::min(left, right)) + ox, r = tame(std::max(left, right)) + ox;
  int t = tame(std::min(top, bottom)) + oy, b = tame(std::max(top, bottom)) + oy;
  l = std::max(l, clip.left);
  r = std::min(r, clip.right);
  t = std::max(t, clip.top);
  b = std::min(b, clip.bottom);
  for (int y = t; y <= b; ++y) graphics_fill_row(clip, y, l, r, colour);
  graphics_flush();
}

void putpixel(int x, int y, int colour) {
  graphics_plot(graphics_clip(), tame(x) + state.viewport.left, tame(y) + state.viewport.top,
                colour);
  graphics_flush();
}

unsigned getpixel(int x, int y) {
  const int sx = tame(x) + state.viewport.left, sy = tame(y) + state.viewport.top;
  if (sx < 0 || sx > MAX_X || sy < 0 || sy > MAX_Y) return 0;
  return framebuffer().pixels[sy * SCREEN_W + sx];
}

void cleardevice() {
  const ClipRect screen{0, 0, MAX_X, MAX_Y};
  for (int y = 0; y <= MAX_Y; ++y) graphics_fill_row(screen, y, 0, MAX_X, 0);
  state.cp_x = 0;
  state.cp_y = 0;
  graphics_flush();
}

namespace {

bool colour_in_use(int colour) {
  const Framebuffer& fb = framebuffer();
  return fb.border == colour || std::memchr(fb.pixels, colour, sizeof fb.pixels) != nullptr;
}

}  // namespace

void setrgbpalette(int colour, int red, int green, int blue) {
  if (colour < 0 || colour > 15) {
    state.result = grError;
    return;
  }
  framebuffer().palette[colour] = {static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63),
                                   static_cast<uint8_t>(blue & 63)};
  framebuffer_touch();
  // A fade is a run of these with no wait between; each step that recolours
  // something on the screen is shown. A colour no pixel uses waits for nothing.
  if (colour_in_use(colour)) platform_present();
}

ViewportInfo current_viewport() { return state.viewport; }
TextSettings current_text_settings() { return state.text; }
LineSettings current_line_settings() { return state.line; }
int current_fill_colour() { return state.fill_colour; }
