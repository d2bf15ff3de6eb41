// Image blocks in the planar layout of the 16-colour adapter: width - 1 and
// height - 1 as 16-bit little-endian words, then for every row from the top
// the intensity, red, green and blue planes, one bit per pixel with the
// leftmost pixel in bit 7, and two spare bytes at the end. The picture file
// chip.map and the help dialog's screen stash are stored this way.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "platform/graphics_state.h"

namespace {

constexpr int HEADER_BYTES = 4;
constexpr int SPARE_BYTES = 2;
constexpr int PLANES = 4;

int plane_bytes(int width) { return (width + 7) / 8; }

// A plane byte as eight pixels, one byte each, the leftmost (bit 7) first in
// memory once the word is stored on this little-endian machine.
static_assert(std::endian::native == std::endian::little);
constexpr auto SPREAD = [] {
  std::array<uint64_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    uint8_t bytes[8] = {};
    for (int bit = 0; bit < 8; ++bit) bytes[bit] = (v >> (7 - bit)) & 1;
    uint64_t word = 0;
    for (int k = 7; k >= 0; --k) word = word << 8 | bytes[k];
    table[v] = word;
  }
  return table;
}();

// One plane of eight pixels (one byte each, the leftmost first in memory) as
// a plane byte, the leftmost pixel in bit 7: the multiply moves the bit of
// pixel k to bit 63 - k, and no two of them meet.
uint8_t gather_plane(uint64_t eight, int plane) {
  const uint64_t bits = (eight >> plane) & 0x0101010101010101ull;
  return static_cast<uint8_t>((bits * 0x8040201008040201ull) >> 56);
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
  return static_cast<unsigned>(HEADER_BYTES + h * PLANES * ((w + 7) / 8) + SPARE_BYTES);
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
  uint8_t* p = out + HEADER_BYTES;
  const int bpp = plane_bytes(w);
  // Pixels off the screen are black, so only the bytes that cover columns on
  // the screen need packing; every other byte of a row stays 0.
  const long long vis_first = std::max<long long>(0, -static_cast<long long>(l));
  const long long vis_end = std::min<long long>(w, SCREEN_W - static_cast<long long>(l));
  for (int row = 0; row < h; ++row) {
    uint8_t* planes = p;
    std::memset(planes, 0, static_cast<size_t>(PLANES) * bpp);
    p += static_cast<size_t>(PLANES) * bpp;
    const long long y = static_cast<long long>(t) + row;
    if (y < 0 || y >= SCREEN_H || vis_first >= vis_end) continue;
    const long long byte_first = vis_first / 8, byte_end = (vis_end + 7) / 8;
    uint8_t px[SCREEN_W + 16];
    const long long base = byte_first * 8;
    std::memset(px, 0, static_cast<size_t>(byte_end - byte_first) * 8);
    std::memcpy(px + (vis_first - base), framebuffer().pixels + y * SCREEN_W + l + vis_first,
                static_cast<size_t>(vis_end - vis_first));
    for (long long i = byte_first; i < byte_end; ++i) {
      uint64_t eight;
      std::memcpy(&eight, px + (i - byte_first) * 8, 8);
      for (int plane = PLANES - 1; plane >= 0; --plane) {
        planes[(PLANES - 1 - plane) * bpp + i] = gather_plane(eight, plane);
      }
    }
  }
  p[0] = 0;
  p[1] = 0;
}

ImageBlockSize image_block_size(const void* block) {
  const uint8_t* in = static_cast<const uint8_t*>(block);
  return {(in[0] | in[1] << 8) + 1, (in[2] | in[3] << 8) + 1};
}

void putimage(int left, int top, const void* block, int op) {
  if (!block) return;
  const GraphicsState& st = graphics_state();
  const ClipRect clip = graphics_clip();
  const uint8_t* in = static_cast<const uint8_t*>(block);
  const ImageBlockSize size = image_block_size(block);
  const int w = size.width, h = size.height;
  const int x0 = left + st.viewport.left, y0 = top + st.viewport.top;
  const int bpp = plane_bytes(w);
  const int row_bytes = bpp * PLANES;
  // Only the columns inside the clip rectangle are decoded, a row at a time.
  const long long first = std::max<long long>(x0, clip.left);
  const long long last = std::min<long long>(static_cast<long long>(x0) + w - 1, clip.right);
  if (first > last) return;
  const int col0 = static_cast<int>(first - x0), cols = static_cast<int>(last - first) + 1;
  const int byte_first = col0 / 8, byte_end = (col0 + cols + 7) / 8;
  uint8_t colours[SCREEN_W + 16];
  for (int row = 0; row < h; ++row) {
    const long long y = static_cast<long long>(y0) + row;
    if (y < clip.top || y > clip.bottom) continue;
    const uint8_t* planes = in + HEADER_BYTES + static_cast<size_t>(row) * row_bytes;
    // Eight pixels at a time: each plane byte spread to one bit per pixel.
    // Planes run intensity, red, green, blue: bits 3, 2, 1, 0 of the colour.
    for (int i = byte_first; i < byte_end; ++i) {
      const uint64_t eight = SPREAD[planes[i]] << 3 | SPREAD[planes[bpp + i]] << 2 |
                             SPREAD[planes[2 * bpp + i]] << 1 | SPREAD[planes[3 * bpp + i]];
      std::memcpy(colours + (i - byte_first) * 8, &eight, 8);
    }
    uint8_t* decoded = colours + (col0 - byte_first * 8);
    if (op != COPY_PUT) {
      const uint8_t* screen_row = framebuffer().pixels + y * SCREEN_W + first;
      for (int i = 0; i < cols; ++i)
        decoded[i] = static_cast<uint8_t>(combine(op, screen_row[i], decoded[i]));
    }
    graphics_put_row(clip, static_cast<int>(y), static_cast<int>(first), decoded, cols);
  }
  graphics_flush();
}
