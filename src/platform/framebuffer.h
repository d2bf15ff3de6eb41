// The picture the graphics library draws into, shared with the backends that
// show it: 640 x 480 colour indices, the 16-entry palette in 0..63 units and
// the border (overscan) colour.
#pragma once
#include <cstdint>

#include "common/screen.h"

struct Rgb63 {
  uint8_t r, g, b;
};

struct Framebuffer {
  uint8_t pixels[SCREEN_W * SCREEN_H];  // colour index 0..15, row-major
  Rgb63 palette[16];
  uint8_t border;     // palette index painted around the picture
  uint64_t revision;  // bumped by every change of pixels, palette or border
};

Framebuffer& framebuffer();
void framebuffer_reset();  // black pixels, the default EGA palette, border 0
void framebuffer_touch();  // mark a change, so the backend presents it

// 0..63 to 0..255 as v * 255 / 63.
inline uint8_t rgb63_to_255(uint8_t v) { return static_cast<uint8_t>(v * 255 / 63); }
