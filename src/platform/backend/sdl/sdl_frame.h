// How the 640 x 480 picture sits in the window (a whole-number scale,
// letterboxed in the border colour), which parts of it changed since it was
// last shown, and how those parts become window pixels. Nothing here touches
// SDL, so it can be measured alone.
#pragma once
#include <cstdint>
#include <vector>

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

// A rectangle, x and y of its top left corner, w and h its size.
struct Area {
  int x, y, w, h;
};
// The window pixels that show the screen area a (cut to the picture).
Area window_area(const PictureLayout& layout, const Area& a);

// The screen in bands of rows; each band that differs between the two
// pictures gives the columns where it does. Returns the number of areas.
constexpr int BAND_ROWS = 16;
constexpr int MAX_BANDS = SCREEN_H / BAND_ROWS;
int changed_areas(const uint8_t* now, const uint8_t* before, Area out[MAX_BANDS]);

// For each window column and row of the picture, the screen column and row
// it shows.
struct PictureScaler {
  PictureLayout layout = {0, 0, 0, 0, 1};
  std::vector<uint16_t> column_source, row_source;
};
void scaler_setup(PictureScaler& scaler, int window_w, int window_h);
// Fills the window area (window coordinates, inside the picture) of a 32-bit
// pixel buffer from the screen's colour indices through lut.
void scale_picture_area(const PictureScaler& scaler, const uint8_t* pixels, const uint32_t lut[16],
                        const Area& area, uint32_t* out, int pitch_bytes);

// 0xAARRGGBB of a palette entry, opaque.
uint32_t palette_argb(const Rgb63& colour);
