#include "platform/backend/sdl/sdl_frame.h"

#include <algorithm>
#include <cmath>

int whole_scale_for(int w, int h) { return std::max(1, std::min(w / SCREEN_W, h / SCREEN_H)); }

PictureLayout picture_layout(int w, int h) {
  double scale = whole_scale_for(w, h);
  if (w < SCREEN_W || h < SCREEN_H) {
    scale = std::max(
        0.05, std::min(static_cast<double>(w) / SCREEN_W, static_cast<double>(h) / SCREEN_H));
  }
  PictureLayout layout;
  layout.scale = scale;
  layout.w = static_cast<int>(SCREEN_W * scale);
  layout.h = static_cast<int>(SCREEN_H * scale);
  layout.x = (w - layout.w) / 2;
  layout.y = (h - layout.h) / 2;
  return layout;
}

void window_to_screen(const PictureLayout& layout, int wx, int wy, int* sx, int* sy) {
  const int x = static_cast<int>(std::floor((wx - layout.x) / layout.scale));
  const int y = static_cast<int>(std::floor((wy - layout.y) / layout.scale));
  *sx = std::clamp(x, 0, SCREEN_W - 1);
  *sy = std::clamp(y, 0, SCREEN_H - 1);
}

void screen_to_window(const PictureLayout& layout, int sx, int sy, int* wx, int* wy) {
  *wx = layout.x + static_cast<int>((sx + 0.5) * layout.scale);
  *wy = layout.y + static_cast<int>((sy + 0.5) * layout.scale);
}

uint32_t palette_argb(const Rgb63& colour) {
  return 0xFF000000u | static_cast<uint32_t>(rgb63_to_255(colour.r & 63)) << 16 |
         static_cast<uint32_t>(rgb63_to_255(colour.g & 63)) << 8 | rgb63_to_255(colour.b & 63);
}

void frame_to_argb(const Framebuffer& fb, uint32_t* out, int pitch_bytes) {
  uint32_t lut[16];
  for (int i = 0; i < 16; ++i) lut[i] = palette_argb(fb.palette[i]);
  const uint8_t* src = fb.pixels;
  auto* row = reinterpret_cast<unsigned char*>(out);
  for (int y = 0; y < SCREEN_H; ++y, src += SCREEN_W, row += pitch_bytes) {
    uint32_t* dst = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < SCREEN_W; ++x) dst[x] = lut[src[x] & 15];
  }
}
