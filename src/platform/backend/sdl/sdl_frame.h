// How the 640 x 480 picture sits in the window (a whole-number scale,
// letterboxed in the border colour) and how its colour indices become the
// window's RGB pixels. Nothing here touches SDL, so it can be measured alone.
#pragma once
#include <cstdint>

#include "platform/framebuffer.h"

struct PictureLayout {
  int x, y;      // top-left corner of the picture in the window
  int w, h;      // its size in the window
  double scale;  // window pixels per screen pixel
};

// The largest whole-number scale at which the picture fits into w x h, at
// least 1.
int whole_scale_for(int w, int h);
// The picture in a window of w x h: a whole-number scale, centred; a window
// smaller than 640 x 480 shows it shrunk to fit rather than cut.
PictureLayout picture_layout(int w, int h);
// The screen pixel under a window point, clamped to the screen.
void window_to_screen(const PictureLayout& layout, int wx, int wy, int* sx, int* sy);
// The window point at the centre of a screen pixel.
void screen_to_window(const PictureLayout& layout, int sx, int sy, int* wx, int* wy);

// 0xAARRGGBB of a palette entry, opaque.
uint32_t palette_argb(const Rgb63& colour);
// The whole picture as 0xAARRGGBB pixels, rows pitch_bytes apart.
void frame_to_argb(const Framebuffer& fb, uint32_t* out, int pitch_bytes);
