// Image blocks in the planar layout of the 16-colour adapter: width - 1 and
// height - 1 as 16-bit little-endian words, then for every row from the top
// the intensity, red, green and blue planes, one bit per pixel with the
// leftmost pixel in bit 7, and two spare bytes at the end. The picture file
// chip.map and the help dialog's screen stash are stored this way.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "platform/graphics_state.h"

namespace {

constexpr int kHeaderBytes = 4;
constexpr int kSpareBytes = 2;
constexpr int kPlanes = 4;

int plane_bytes(int width) { return (width + 7) / 8; }

uint8_t screen_pixel(int x, int y) {
  if (x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H) return 0;
  return framebuffer().pixels[y * SCREEN_W + x];
}

int combine(int op, int old_colour, int colour) {
  switch (op) {
    case XOR_PUT: return old_colour ^ colour;
    case OR_PUT: return old_colour | colour;
    case AND_PUT: return old_colour & colour;
    case NOT_PUT: return ~colour & 0x0F;
    default: return colour;
  }
}

}  // namespace

unsigned imagesize(int left, int top, int right, int bottom) {
  const int64_t w = std::abs(static_cast<int64_t>(right) - left) + 1;
  const int64_t h = std::abs(static_cast<int64_t>(bottom) - top) + 1;
  return static_cast<unsigned>(kHeaderBytes + h * kPlanes * ((w + 7) / 8) + kSpareBytes);
}

void getimage(int left, int top, int right, int bottom, void* block) {
  if (!block) return;
  const ViewportInfo& vp = graphics_state().viewport;
  const int l = std::min(left, right) + vp.left, t = std::min(top, bottom) + vp.top;
  const int w = std::abs(right - left) + 1, h = std::abs(bottom - top) + 1;
  uint8_t* out = static_cast<uint8_t*>(block);
  out[0] = static_cast<uint8_t>((w - 1) & 0xFF);
  out[1] = static_cast<uint8_t>((w - 1) >> 8);
  out[2] = static_cast<uint8_t>((h - 1) & 0xFF);
  out[3] = static_cast<uint8_t>((h - 1) >> 8);
  uint8_t* p = out + kHeaderBytes;
  const int bpp = plane_bytes(w);
  for (int row = 0; row < h; ++row) {
    for (int plane = kPlanes - 1; plane >= 0; --plane) {
      for (int i = 0; i < bpp; ++i) {
        uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const int col = i * 8 + bit;
          if (col < w && (screen_pixel(l + col, t + row) >> plane & 1)) byte |= 0x80 >> bit;
        }
        *p++ = byte;
      }
    }
  }
  p[0] = 0;
  p[1] = 0;
}

void putimage(int left, int top, const void* block, int op) {
  if (!block) return;
  const GraphicsState& st = graphics_state();
  const ClipRect clip = graphics_clip();
  const uint8_t* in = static_cast<const uint8_t*>(block);
  const int w = (in[0] | in[1] << 8) + 1, h = (in[2] | in[3] << 8) + 1;
  const int x0 = left + st.viewport.left, y0 = top + st.viewport.top;
  const int bpp = plane_bytes(w);
  const int row_bytes = bpp * kPlanes;
  for (int row = 0; row < h; ++row) {
    const int y = y0 + row;
    if (y < clip.top || y > clip.bottom) continue;
    const uint8_t* planes = in + kHeaderBytes + static_cast<size_t>(row) * row_bytes;
    for (int col = 0; col < w; ++col) {
      const int x = x0 + col;
      if (x < clip.left || x > clip.right) continue;
      const uint8_t mask = 0x80 >> (col & 7);
      int colour = 0;
      for (int k = 0; k < kPlanes; ++k) {
        // Planes run intensity, red, green, blue: bits 3, 2, 1, 0 of the colour.
        if (planes[k * bpp + col / 8] & mask) colour |= 1 << (kPlanes - 1 - k);
      }
      graphics_plot(clip, x, y, combine(op, screen_pixel(x, y), colour));
    }
  }
  graphics_flush();
}
