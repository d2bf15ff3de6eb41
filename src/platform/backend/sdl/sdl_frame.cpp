#include "platform/backend/sdl/sdl_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

int whole_scale_for(int w, int h) { return std::max(1, std::min(w / SCREEN_W, h / SCREEN_H)); }

PictureLayout picture_layout(int w, int h) {
  w = std::max(0, w);
  h = std::max(0, h);
  double scale = whole_scale_for(w, h);
  if (w < SCREEN_W || h < SCREEN_H) {
    // Shrunk to fit whatever size the window manager left, down to a single
    // pixel: the minimum size is only a hint that no window manager has to
    // keep. The scale stays above zero so that pointer positions can still
    // be turned into screen pixels.
    scale = std::min(static_cast<double>(w) / SCREEN_W, static_cast<double>(h) / SCREEN_H);
    scale = std::max(scale, 1.0 / (SCREEN_W * SCREEN_H));
  }
  PictureLayout layout;
  layout.scale = scale;
  layout.w = std::clamp(static_cast<int>(SCREEN_W * scale), 0, w);
  layout.h = std::clamp(static_cast<int>(SCREEN_H * scale), 0, h);
  layout.x = (w - layout.w) / 2;
  layout.y = (h - layout.h) / 2;
  return layout;
}

void window_to_screen(const PictureLayout& layout, int wx, int wy, int* sx, int* sy) {
  // Clamped before the conversion: at the smallest scales a point far off
  // the picture lies beyond what an int holds.
  const double x = std::floor((wx - layout.x) / layout.scale);
  const double y = std::floor((wy - layout.y) / layout.scale);
  *sx = static_cast<int>(std::clamp(x, 0.0, static_cast<double>(SCREEN_W - 1)));
  *sy = static_cast<int>(std::clamp(y, 0.0, static_cast<double>(SCREEN_H - 1)));
}

void screen_to_window(const PictureLayout& layout, int sx, int sy, int* wx, int* wy) {
  *wx = layout.x + static_cast<int>((sx + 0.5) * layout.scale);
  *wy = layout.y + static_cast<int>((sy + 0.5) * layout.scale);
}

Area window_area(const PictureLayout& layout, const Area& a) {
  // Every window pixel whose screen pixel lies in a, rounded outwards.
  const int x0 = static_cast<int>(std::floor(a.x * layout.scale));
  const int y0 = static_cast<int>(std::floor(a.y * layout.scale));
  const int x1 = std::min(layout.w, static_cast<int>(std::ceil((a.x + a.w) * layout.scale)));
  const int y1 = std::min(layout.h, static_cast<int>(std::ceil((a.y + a.h) * layout.scale)));
  const int cx0 = std::max(0, x0), cy0 = std::max(0, y0);
  return {layout.x + cx0, layout.y + cy0, std::max(0, x1 - cx0), std::max(0, y1 - cy0)};
}

int changed_areas(const uint8_t* now, const uint8_t* before, Area out[MAX_BANDS]) {
  int count = 0;
  for (int band = 0; band < SCREEN_H; band += BAND_ROWS) {
    int first = SCREEN_W, last = -1;
    for (int y = band; y < band + BAND_ROWS; ++y) {
      const uint8_t* a = now + y * SCREEN_W;
      const uint8_t* b = before + y * SCREEN_W;
      if (std::memcmp(a, b, SCREEN_W) == 0) continue;
      int l = 0, r = SCREEN_W - 1;
      while (a[l] == b[l]) ++l;
      while (a[r] == b[r]) --r;
      first = std::min(first, l);
      last = std::max(last, r);
    }
    if (last >= 0) out[count++] = {first, band, last - first + 1, BAND_ROWS};
  }
  return count;
}

void scaler_setup(PictureScaler& scaler, int window_w, int window_h) {
  scaler.layout = picture_layout(window_w, window_h);
  const double scale = scaler.layout.scale;
  scaler.column_source.resize(static_cast<size_t>(scaler.layout.w));
  for (int i = 0; i < scaler.layout.w; ++i) {
    scaler.column_source[i] =
        static_cast<uint16_t>(std::min(SCREEN_W - 1, static_cast<int>(std::floor(i / scale))));
  }
  scaler.row_source.resize(static_cast<size_t>(scaler.layout.h));
  for (int i = 0; i < scaler.layout.h; ++i) {
    scaler.row_source[i] =
        static_cast<uint16_t>(std::min(SCREEN_H - 1, static_cast<int>(std::floor(i / scale))));
  }
}

namespace {

// One window row at a whole-number scale: each screen pixel's colour written
// k times, the groups cut at the area's edges. first and end are window
// columns counted from the picture's left edge.
template <int K>
void scale_row_whole(const uint8_t* src, const uint32_t lut[16], int k, int first, int end,
                     uint32_t* row) {
  if (K > 0) k = K;
  int x = first;
  // The part of a group the area starts in.
  for (; x < end && x % k != 0; ++x) *row++ = lut[src[x / k] & 15];
  if (K == 2) {
    // Two window pixels in one store.
    for (int sx = x / 2; x + 2 <= end; ++sx, x += 2) {
      const uint64_t c = lut[src[sx] & 15];
      const uint64_t pair = c | c << 32;
      std::memcpy(row, &pair, sizeof pair);
      row += 2;
    }
  }
  for (int sx = x / k; x + k <= end; ++sx, x += k) {
    const uint32_t c = lut[src[sx] & 15];
    for (int i = 0; i < k; ++i) row[i] = c;
    row += k;
  }
  for (; x < end; ++x) *row++ = lut[src[x / k] & 15];
}

void scale_row_any(const PictureScaler& scaler, const uint8_t* src, const uint32_t lut[16],
                   int first, int end, uint32_t* row) {
  const uint16_t* columns = scaler.column_source.data() + first;
  for (int i = 0; i < end - first; ++i) row[i] = lut[src[columns[i]] & 15];
}

}  // namespace

void scale_picture_area(const PictureScaler& scaler, const uint8_t* pixels, const uint32_t lut[16],
                        const Area& area, uint32_t* out, int pitch_bytes) {
  const PictureLayout& layout = scaler.layout;
  auto* base = reinterpret_cast<unsigned char*>(out);
  const uint32_t* previous = nullptr;
  int previous_source = -1;
  // A whole-number scale (what a window the picture fits into shows) needs
  // no table: every screen pixel becomes the same number of window pixels.
  // A shrunk picture goes through the column table.
  const int whole = layout.scale >= 1 && layout.scale == static_cast<int>(layout.scale) &&
                            layout.w == SCREEN_W * static_cast<int>(layout.scale)
                        ? static_cast<int>(layout.scale)
                        : 0;
  for (int wy = area.y; wy < area.y + area.h; ++wy) {
    uint32_t* dst =
        reinterpret_cast<uint32_t*>(base + static_cast<std::ptrdiff_t>(wy) * pitch_bytes);
    const int source = scaler.row_source[wy - layout.y];
    // Rows that show the same screen row are copies of the first of them.
    if (source == previous_source) {
      std::memcpy(dst + area.x, previous + area.x, static_cast<size_t>(area.w) * sizeof(uint32_t));
      continue;
    }
    const uint8_t* src = pixels + source * SCREEN_W;
    uint32_t* row = dst + area.x;
    const int first = area.x - layout.x, end = first + area.w;
    switch (whole) {
      case 1: scale_row_whole<1>(src, lut, 1, first, end, row); break;
      case 2: scale_row_whole<2>(src, lut, 2, first, end, row); break;
      case 3: scale_row_whole<3>(src, lut, 3, first, end, row); break;
      case 4: scale_row_whole<4>(src, lut, 4, first, end, row); break;
      case 0: scale_row_any(scaler, src, lut, first, end, row); break;
      default: scale_row_whole<0>(src, lut, whole, first, end, row); break;
    }
    previous = dst;
    previous_source = source;
  }
}

uint32_t palette_argb(const Rgb63& colour) {
  return 0xFF000000u | static_cast<uint32_t>(rgb63_to_255(colour.r & 63)) << 16 |
         static_cast<uint32_t>(rgb63_to_255(colour.g & 63)) << 8 | rgb63_to_255(colour.b & 63);
}
