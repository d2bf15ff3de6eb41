// What the graphics library remembers between calls (viewport, colours,
// styles, current position), shared by its drawing, text and image-block
// files, and the clipped pixel access they all draw through.
#pragma once
#include <cstdint>

#include "platform/bgi.h"

struct GraphicsState {
  bool open;
  int result;
  ViewportInfo viewport;
  int colour;
  LineSettings line;
  unsigned line_pattern;  // the 16 bits actually drawn in the current style
  int fill_pattern, fill_colour;
  int cp_x, cp_y;  // current position, viewport relative
  TextSettings text;
};

GraphicsState& graphics_state();
// Back to what initgraph leaves: full-screen viewport with clipping, white,
// solid lines and fills, the 8 x 8 font at size 1 justified left and top.
void graphics_state_reset();

// The rectangle drawing may touch, in screen coordinates: the viewport while
// clipping is on, the screen otherwise.
struct ClipRect {
  int left, top, right, bottom;
};
ClipRect graphics_clip();

// Sets one screen pixel when it lies inside the clip rectangle.
void graphics_plot(const ClipRect& clip, int x, int y, int colour);
// A run of pixels of one row, screen coordinates, cut to the clip rectangle:
// one colour from x1 to x2 (nothing when x1 > x2), or n colours (0..15) from
// x on.
void graphics_fill_row(const ClipRect& clip, int y, int x1, int x2, int colour);
void graphics_put_row(const ClipRect& clip, int y, int x, const uint8_t* colours, int n);
// A line between two screen points, both ends inclusive, with the pattern
// applied pixel by pixel from the first end, bit 15 first.
void graphics_line(const ClipRect& clip, int x1, int y1, int x2, int y2, int colour,
                   unsigned pattern);
// Marks the picture changed when a drawing call set any pixel to a new value.
void graphics_flush();
