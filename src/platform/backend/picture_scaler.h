// How the 640 x 480 picture sits in the space a backend shows it in (a
// window, the whole screen, the page's picture box), which parts of it
// changed since it was last shown, and how those parts become the space's
// pixels. The same arithmetic serves every backend, so a window and a page
// of the same size show the same pixels. Nothing here touches a window
// system, so it can be measured and tested alone.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"

// How the picture is scaled into a space larger than itself.
enum class Scaling {
  // The largest whole-number scale while it fills at least four fifths of
  // the space's limiting side; otherwise the picture fills that side, each
  // screen pixel the same width, blended with its neighbour only in the one
  // space pixel where the two meet.
  SHARP,
  // Whole-number scales only, however much border that leaves.
  WHOLE,
};

struct PictureLayout {
  int x, y;      // top-left corner of the picture in the space
  int w, h;      // its size in the space
  double scale;  // space pixels per screen pixel across (w / SCREEN_W)
};

// The largest whole-number scale at which the picture fits into w x h, at
// least 1.
int whole_scale_for(int w, int h);
// The picture in a space of w x h, centred; a space smaller than 640 x 480
// shows it shrunk to fit rather than cut.
PictureLayout picture_layout(int w, int h, Scaling scaling);
// The screen pixel a space point shows (the one under the middle of its
// space pixel, whose colour that pixel mostly has), clamped to the screen.
void window_to_screen(const PictureLayout& layout, int wx, int wy, int* sx, int* sy);
// The space point at the centre of a screen pixel.
void screen_to_window(const PictureLayout& layout, int sx, int sy, int* wx, int* wy);

// A rectangle, x and y of its top left corner, w and h its size.
struct Area {
  int x, y, w, h;
};
// The space pixels that show the screen area a (cut to the picture): every
// one that shows some of it, rounded outwards.
Area window_area(const PictureLayout& layout, const Area& a);

// The screen in bands of rows; each band that differs between the two
// pictures gives the columns where it does. Returns the number of areas.
constexpr int BAND_ROWS = 16;
constexpr int MAX_BANDS = SCREEN_H / BAND_ROWS;
int changed_areas(const uint8_t* now, const uint8_t* before, Area out[MAX_BANDS]);

// For each space column and row of the picture, the screen column and row
// under its left or top edge, and how much of the next one it shows (out of
// 256; 0 where it shows only the one).
struct PictureScaler {
  PictureLayout layout = {0, 0, 0, 0, 1};
  std::vector<uint16_t> column_source, row_source;
  std::vector<uint8_t> column_blend, row_blend;
  bool blended = false;  // some column or row is blended
  // Two space rows of the picture as the screen rows above and below a row
  // that lies between them show them, for the rows blended from both.
  std::vector<uint32_t> upper_line, lower_line;
  // At scale 2, the four space pixels of each pair of neighbouring screen
  // pixels, for every pair of colours (the first colour in the low four bits
  // of the index), and the colours they were made from.
  std::vector<uint32_t> pair_pixels;
  uint32_t pair_colours[16] = {};
};
// blend: whether the pixels may be mixed at all (a pixel format of 8 bits a
// channel); without it each space pixel shows the one screen pixel under
// its middle.
void scaler_setup(PictureScaler& scaler, int space_w, int space_h, Scaling scaling,
                  bool blend = true);
// The same for a picture laid out already (one of picture_layout's).
void scaler_setup_layout(PictureScaler& scaler, const PictureLayout& layout, bool blend);
// Whether the layout shows each screen pixel as a square of whole space
// pixels (at a scale of 1 and up).
bool whole_scale_layout(const PictureLayout& layout);

// Pixels to draw into: the space pixel (x, y) is pixels[0], and rows lie
// pitch_bytes apart.
struct PixelBuffer {
  uint32_t* pixels;
  int pitch_bytes;
  int x = 0, y = 0;
};
// Fills the space area (inside the picture) of a 32-bit pixel buffer from
// the screen's colour indices through lut.
void scale_picture_area(PictureScaler& scaler, const uint8_t* pixels, const uint32_t lut[16],
                        const Area& area, const PixelBuffer& out);

// The colour w/256 of the way from a to b, each of the four bytes on its own.
inline uint32_t mix_pixels(uint32_t a, uint32_t b, unsigned w) {
  const uint32_t rb = (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const uint32_t ag =
      (((a >> 8) & 0xFF00FFu) * (256 - w) + ((b >> 8) & 0xFF00FFu) * w) & 0xFF00FF00u;
  return rb | ag;
}

// 0xAARRGGBB of a palette entry, opaque.
uint32_t palette_argb(const Rgb63& colour);
