/*
 * Wraps the graphics library's text, line and box calls for the windows and buttons. A style
 * number picks a table row, and set_text_style loads its font, alignment and size into the
 * library, where later draw_text, shadow_text and measuring calls find them. The functions work in
 * the current viewport and leave colour, line style and fill style changed, so a caller sets what
 * it needs before its own drawing. line_height holds the last measured height and goes back to 0
 * with the program's other starting state.
 */
#include "ui/draw.h"

#include "common/settings.h"
#include "common/starting_state.h"
#include "platform/bgi.h"

int16_t line_height{};

namespace {

constexpr unsigned DOT_PATTERN = 0x5555;

struct TextStyle {
  int font, size, vert;
  int multx, divx, multy, divy;  // user size, stroked fonts only
};

// Styles 1..9; index 0 is unused.
constexpr TextStyle text_styles[10] = {
    {},
    {SMALL_FONT, USER_CHAR_SIZE, TOP_TEXT, 1, 1, 1, 1},
    {SMALL_FONT, USER_CHAR_SIZE, TOP_TEXT, 14, 10, 14, 10},
    {TRIPLEX_FONT, USER_CHAR_SIZE, TOP_TEXT, 45, 100, 1, 2},
    {TRIPLEX_FONT, USER_CHAR_SIZE, TOP_TEXT, 57, 100, 1, 2},
    {DEFAULT_FONT, 1, TOP_TEXT, 0, 0, 0, 0},
    {TRIPLEX_FONT, USER_CHAR_SIZE, CENTER_TEXT, 1, 1, 1, 1},
    {SMALL_FONT, USER_CHAR_SIZE, TOP_TEXT, 98, 100, 11, 10},
    {DEFAULT_FONT, 2, TOP_TEXT, 0, 0, 0, 0},
    {SMALL_FONT, USER_CHAR_SIZE, TOP_TEXT, 1, 1, 15, 10},
};

}  // namespace

void set_text_style(int16_t style) {
  // A number outside the table changes nothing, so the style set before stays in force.
  if (style < 1 || style > 9) return;
  const TextStyle& s = text_styles[style];
  settextstyle(s.font, HORIZ_DIR, s.size);
  settextjustify(LEFT_TEXT, s.vert);
  // The bitmapped default font takes its size from settextstyle alone, and its rows hold zero
  // divisors that must not reach setusercharsize.
  if (s.font != DEFAULT_FONT) setusercharsize(s.multx, s.divx, s.multy, s.divy);
}

int16_t draw_text(int16_t x, int16_t y, const char* text) {
  outtextxy(x, y, text);
  return static_cast<int16_t>(textwidth(text));
}

int16_t shadow_text(int16_t x, int16_t y, const char* text) {
  // The grey copy, two pixels right and down, goes first so that the light text covers it where
  // they overlap.
  setcolor(3);
  outtextxy(x + 2, y + 2, text);
  setcolor(7);
  outtextxy(x, y, text);
  return static_cast<int16_t>(textwidth(text));
}

void measure_line_height() { line_height = static_cast<int16_t>(textheight("H")); }

void full_screen_viewport() { setviewport(0, 0, max_x, max_y, 1); }

void draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, uint16_t pattern) {
  // Pattern 0 stands for a solid line, since a user pattern with no bits set would draw nothing.
  if (pattern == 0)
    setlinestyle(SOLID_LINE, 0xFFFF, NORM_WIDTH);
  else
    setlinestyle(USERBIT_LINE, pattern, NORM_WIDTH);
  setcolor(colour);
  moveto(x1, y1);
  lineto(x2, y2);
}

void filled_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fill, int16_t frame) {
  setfillstyle(SOLID_FILL, fill);
  bar(x1, y1, x2, y2);
  setcolor(frame);
  // The frame lies one pixel outside the filled area, so a caller with a fixed outer edge passes
  // corners already moved in by one, as draw_window does.
  rectangle(x1 - 1, y1 - 1, x2 + 1, y2 + 1);
}

// Goes anticlockwise from the top right, each lineto starting where the last one ended, with
// corners cut by c pixels. The last corner is drawn after the return to solid style, which is also
// what the caller is left with.
void bevel_frame(int16_t x, int16_t y, int16_t w, int16_t h, int16_t c, int16_t colour) {
  const int r = x + w;
  const int b = y + h;
  // Light from the top left: a dotted grey top edge and a white corner.
  setlinestyle(USERBIT_LINE, DOT_PATTERN, NORM_WIDTH);
  setcolor(7);
  moveto(r - c, y);
  lineto(x + c, y);
  setcolor(15);
  lineto(x, y + c);
  setcolor(colour);
  lineto(x, b - c);
  lineto(x + c, b);
  lineto(r - c, b);
  lineto(r, b - c);
  lineto(r, y + c);
  setlinestyle(SOLID_LINE, 0xFFFF, NORM_WIDTH);
  lineto(r - c, y);
}

void inset_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  setlinestyle(USERBIT_LINE, DOT_PATTERN, NORM_WIDTH);
  setcolor(0);
  moveto(x1, y1);
  lineto(x2, y1);
  setcolor(7);
  lineto(x2, y2);
  setlinestyle(SOLID_LINE, 0xFFFF, NORM_WIDTH);
  lineto(x1, y2);
  setcolor(0);
  lineto(x1, y1);
  putpixel(x2, y2, 7);
}

// Sizes the box for n spaces of the current font, so the text style must be set first: with
// 8-pixel spaces, x = 20 and n = 10 give a right edge of 100.
void inset_char_box(int16_t x, int16_t y, int16_t* right, int16_t* bottom, int16_t n) {
  *right = static_cast<int16_t>(x + n * textwidth(" "));
  *bottom = static_cast<int16_t>(y + textheight("H") + 3);
  inset_frame(x, y, *right, *bottom);
}

void reset_draw_state() { line_height = 0; }

namespace {
const StartingState draw_start(reset_draw_state);
}  // namespace
