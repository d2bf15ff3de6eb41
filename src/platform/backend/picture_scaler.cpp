#include "platform/backend/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// A picture smaller than the screen in either direction: drawn shrunk, with
// a scale below one.
bool shrunk(const PictureLayout& layout) { return layout.w < SCREEN_W || layout.h < SCREEN_H; }

int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The screen pixel (of screen_len) under the middle of space pixel i of a
// picture space_len pixels long.
int source_under_middle(int64_t i, int space_len, int screen_len) {
  i = std::clamp<int64_t>(i, 0, space_len - 1);
  return static_cast<int>((2 * i + 1) * screen_len / (2 * static_cast<int64_t>(space_len)));
}

// Space pixel i of a picture space_len long (at least screen_len): the
// screen pixel under its left edge, and how much of it (out of 256) lies
// past that pixel's far edge, in the next one. A screen pixel's edge falls
// inside at most one space pixel, so that one alone is blended.
void source_and_blend(int i, int space_len, int screen_len, bool blend, uint16_t* source,
                      uint8_t* weight) {
  *weight = 0;
  if (!blend) {
    *source = static_cast<uint16_t>(source_under_middle(i, space_len, screen_len));
    return;
  }
  const int64_t a = static_cast<int64_t>(i) * screen_len / space_len;
  // In 1/screen_len of a space pixel: the part of pixel i beyond a's edge.
  const int64_t over = static_cast<int64_t>(i + 1) * screen_len - (a + 1) * space_len;
  int64_t w = over > 0 ? (over * 256 + screen_len / 2) / screen_len : 0;
  int64_t s = a;
  if (w >= 256) {
    s = a + 1;
    w = 0;
  }
  *source = static_cast<uint16_t>(std::min<int64_t>(s, screen_len - 1));
  *weight = s + 1 < screen_len ? static_cast<uint8_t>(w) : 0;
}

}  // namespace

bool whole_scale_layout(const PictureLayout& layout) {
  const int k = layout.w / SCREEN_W;
  return k >= 1 && layout.w == k * SCREEN_W && layout.h == k * SCREEN_H;
}

int whole_scale_for(int w, int h) { return std::max(1, std::min(w / SCREEN_W, h / SCREEN_H)); }

PictureLayout picture_layout(int w, int h, Scaling scaling) {
  w = std::max(0, w);
  h = std::max(0, h);
  PictureLayout layout;
  if (w < SCREEN_W || h < SCREEN_H) {
    // Shrunk to fit whatever size the window manager left, down to a single
    // pixel: the minimum size is only a hint that no window manager has to
    // keep. The scale stays above zero so that pointer positions can still
    // be turned into screen pixels.
    double scale = std::min(static_cast<double>(w) / SCREEN_W, static_cast<double>(h) / SCREEN_H);
    scale = std::max(scale, 1.0 / (SCREEN_W * SCREEN_H));
    layout.scale = scale;
    layout.w = std::clamp(static_cast<int>(SCREEN_W * scale), 0, w);
    layout.h = std::clamp(static_cast<int>(SCREEN_H * scale), 0, h);
  } else {
    const int64_t k = whole_scale_for(w, h);
    const bool width_limits =
        static_cast<int64_t>(w) * SCREEN_H < static_cast<int64_t>(h) * SCREEN_W;
    // A whole-number scale that leaves a little border is kept: its pixels
    // are all alike. One that leaves more than a fifth of the space empty
    // gives way to a picture that fills it.
    const bool whole_fills = width_limits ? 5 * k * SCREEN_W >= 4 * static_cast<int64_t>(w)
                                          : 5 * k * SCREEN_H >= 4 * static_cast<int64_t>(h);
    if (scaling == Scaling::WHOLE || whole_fills) {
      layout.w = static_cast<int>(SCREEN_W * k);
      layout.h = static_cast<int>(SCREEN_H * k);
    } else if (width_limits) {
      layout.w = w;
      layout.h =
          std::min<int>(h, (2 * static_cast<int64_t>(w) * SCREEN_H + SCREEN_W) / (2 * SCREEN_W));
    } else {
      layout.h = h;
      layout.w =
          std::min<int>(w, (2 * static_cast<int64_t>(h) * SCREEN_W + SCREEN_H) / (2 * SCREEN_H));
    }
    layout.scale = static_cast<double>(layout.w) / SCREEN_W;
  }
  layout.x = (w - layout.w) / 2;
  layout.y = (h - layout.h) / 2;
  return layout;
}

void window_to_screen(const PictureLayout& layout, int wx, int wy, int* sx, int* sy) {
  if (!shrunk(layout)) {
    *sx = source_under_middle(static_cast<int64_t>(wx) - layout.x, layout.w, SCREEN_W);
    *sy = source_under_middle(static_cast<int64_t>(wy) - layout.y, layout.h, SCREEN_H);
    return;
  }
  // Clamped before the conversion: at the smallest scales a point far off
  // the picture lies beyond what an int holds.
  const double x = std::floor((wx - layout.x) / layout.scale);
  const double y = std::floor((wy - layout.y) / layout.scale);
  *sx = static_cast<int>(std::clamp(x, 0.0, static_cast<double>(SCREEN_W - 1)));
  *sy = static_cast<int>(std::clamp(y, 0.0, static_cast<double>(SCREEN_H - 1)));
}

void screen_to_window(const PictureLayout& layout, int sx, int sy, int* wx, int* wy) {
  if (!shrunk(layout)) {
    *wx =
        layout.x + static_cast<int>((2 * static_cast<int64_t>(sx) + 1) * layout.w / (2 * SCREEN_W));
    *wy =
        layout.y + static_cast<int>((2 * static_cast<int64_t>(sy) + 1) * layout.h / (2 * SCREEN_H));
    return;
  }
  *wx = layout.x + static_cast<int>((sx + 0.5) * layout.scale);
  *wy = layout.y + static_cast<int>((sy + 0.5) * layout.scale);
}

Area window_area(const PictureLayout& layout, const Area& a) {
  // Every space pixel that shows some of a screen pixel in a, rounded outwards.
  int x0, y0, x1, y1;
  if (!shrunk(layout)) {
    x0 = static_cast<int>(floor_div(static_cast<int64_t>(a.x) * layout.w, SCREEN_W));
    y0 = static_cast<int>(floor_div(static_cast<int64_t>(a.y) * layout.h, SCREEN_H));
    x1 = static_cast<int>(std::min<int64_t>(
        layout.w, floor_div(static_cast<int64_t>(a.x + a.w) * layout.w + SCREEN_W - 1, SCREEN_W)));
    y1 = static_cast<int>(std::min<int64_t>(
        layout.h, floor_div(static_cast<int64_t>(a.y + a.h) * layout.h + SCREEN_H - 1, SCREEN_H)));
  } else {
    x0 = static_cast<int>(std::floor(a.x * layout.scale));
    y0 = static_cast<int>(std::floor(a.y * layout.scale));
    x1 = std::min(layout.w, static_cast<int>(std::ceil((a.x + a.w) * layout.scale)));
    y1 = std::min(layout.h, static_cast<int>(std::ceil((a.y + a.h) * layout.scale)));
  }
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

void scaler_setup(PictureScaler& scaler, int space_w, int space_h, Scaling scaling, bool blend) {
  scaler_setup_layout(scaler, picture_layout(space_w, space_h, scaling), blend);
}

void scaler_setup_layout(PictureScaler& scaler, const PictureLayout& picture, bool blend) {
  scaler.layout = picture;
  const PictureLayout& layout = scaler.layout;
  const size_t w = static_cast<size_t>(layout.w), h = static_cast<size_t>(layout.h);
  scaler.column_source.assign(w, 0);
  scaler.column_blend.assign(w, 0);
  scaler.row_source.assign(h, 0);
  scaler.row_blend.assign(h, 0);
  scaler.blended = false;
  if (shrunk(layout)) {
    // Each space pixel shows one of the screen pixels it covers.
    for (size_t i = 0; i < w; ++i) {
      scaler.column_source[i] = static_cast<uint16_t>(std::min(
          SCREEN_W - 1, static_cast<int>(std::floor(static_cast<double>(i) / layout.scale))));
    }
    for (size_t i = 0; i < h; ++i) {
      scaler.row_source[i] = static_cast<uint16_t>(std::min(
          SCREEN_H - 1, static_cast<int>(std::floor(static_cast<double>(i) / layout.scale))));
    }
  } else {
    for (size_t i = 0; i < w; ++i) {
      source_and_blend(static_cast<int>(i), layout.w, SCREEN_W, blend, &scaler.column_source[i],
                       &scaler.column_blend[i]);
      scaler.blended |= scaler.column_blend[i] != 0;
    }
    for (size_t i = 0; i < h; ++i) {
      source_and_blend(static_cast<int>(i), layout.h, SCREEN_H, blend, &scaler.row_source[i],
                       &scaler.row_blend[i]);
      scaler.blended |= scaler.row_blend[i] != 0;
    }
  }
  scaler.upper_line.assign(scaler.blended ? w : 0, 0);
  scaler.lower_line.assign(scaler.blended ? w : 0, 0);
}

namespace {

// One space row at a whole-number scale: each screen pixel's colour written
// k times, the groups cut at the area's edges. first and end are space
// columns counted from the picture's left edge.
template <int K>
void scale_row_whole(const uint8_t* src, const uint32_t lut[16], const uint32_t* pairs, int k,
                     int first, int end, uint32_t* row) {
  if (K > 0) k = K;
  int x = first;
  // The part of a group the area starts in.
  for (; x < end && x % k != 0; ++x) *row++ = lut[src[x / k] & 15];
  if (K == 2) {
    // Two screen pixels, four space pixels, in one copy from the table of pairs.
    for (int sx = x / 2; x + 4 <= end; sx += 2, x += 4) {
      std::memcpy(row, pairs + 4 * ((src[sx] & 15) | (src[sx + 1] & 15) << 4),
                  4 * sizeof(uint32_t));
      row += 4;
    }
    // Two space pixels in one store.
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

// One space row with the columns where two screen pixels meet blended.
void scale_row_blended(const PictureScaler& scaler, const uint8_t* src, const uint32_t lut[16],
                       int first, int end, uint32_t* row) {
  const uint16_t* columns = scaler.column_source.data() + first;
  const uint8_t* blends = scaler.column_blend.data() + first;
  for (int i = 0; i < end - first; ++i) {
    const int sx = columns[i];
    const uint32_t c = lut[src[sx] & 15];
    row[i] = blends[i] ? mix_pixels(c, lut[src[sx + 1] & 15], blends[i]) : c;
  }
}

// The table of pairs for these colours, made again only when they changed.
void pairs_for(PictureScaler& scaler, const uint32_t lut[16]) {
  if (scaler.pair_pixels.size() == 4 * 256 &&
      std::memcmp(scaler.pair_colours, lut, sizeof scaler.pair_colours) == 0) {
    return;
  }
  scaler.pair_pixels.resize(4 * 256);
  for (int i = 0; i < 256; ++i) {
    uint32_t* four = &scaler.pair_pixels[4 * static_cast<size_t>(i)];
    four[0] = four[1] = lut[i & 15];
    four[2] = four[3] = lut[i >> 4];
  }
  std::memcpy(scaler.pair_colours, lut, sizeof scaler.pair_colours);
}

uint32_t* row_in(const PixelBuffer& out, int wx, int wy) {
  auto* base = reinterpret_cast<unsigned char*>(out.pixels);
  return reinterpret_cast<uint32_t*>(base +
                                     static_cast<std::ptrdiff_t>(wy - out.y) * out.pitch_bytes) +
         (wx - out.x);
}

// Every row blended or copied from the scaled screen rows above and below
// it, each scaled once. Kept out of scale_picture_area: the two lines it
// juggles would otherwise bring the stack guard into the loops of every
// whole-number scale.
[[gnu::noinline]] void scale_area_blended(PictureScaler& scaler, const uint8_t* pixels,
                                          const uint32_t lut[16], const Area& area,
                                          const PixelBuffer& out) {
  const PictureLayout& layout = scaler.layout;
  const int first = area.x - layout.x, end = first + area.w;
  uint32_t* line_a = scaler.upper_line.data();
  uint32_t* line_b = scaler.lower_line.data();
  int source_a = -1, source_b = -1;
  // The scaled screen row sy, in whichever line does not hold keep.
  const auto line_of = [&](int sy, int keep) -> const uint32_t* {
    if (source_a == sy) return line_a;
    if (source_b == sy) return line_b;
    const bool into_b = source_a == keep;
    uint32_t* line = into_b ? line_b : line_a;
    scale_row_blended(scaler, pixels + sy * SCREEN_W, lut, first, end, line);
    (into_b ? source_b : source_a) = sy;
    return line;
  };
  const size_t bytes = static_cast<size_t>(area.w) * sizeof(uint32_t);
  for (int wy = area.y; wy < area.y + area.h; ++wy) {
    const int sy = scaler.row_source[wy - layout.y];
    const unsigned weight = scaler.row_blend[wy - layout.y];
    uint32_t* dst = row_in(out, area.x, wy);
    const uint32_t* upper = line_of(sy, -1);
    if (weight == 0) {
      std::memcpy(dst, upper, bytes);
      continue;
    }
    const uint32_t* lower = line_of(sy + 1, sy);
    for (int i = 0; i < area.w; ++i) dst[i] = mix_pixels(upper[i], lower[i], weight);
  }
}

}  // namespace

// A leaf of its own, with everything it works on passed in and no array of
// its own: inlined into a caller that keeps arrays on its stack (a frame's
// areas), the row loops would share that caller's stack guard and reload
// what they need around it on every row.
[[gnu::noinline]] void scale_picture_area(PictureScaler& scaler, const uint8_t* pixels,
                                          const uint32_t lut[16], const Area& area,
                                          const PixelBuffer& out) {
  if (area.w <= 0 || area.h <= 0) return;
  if (scaler.blended) {
    scale_area_blended(scaler, pixels, lut, area, out);
    return;
  }
  const PictureLayout& layout = scaler.layout;
  const uint32_t* previous = nullptr;
  int previous_source = -1;
  // A whole-number scale needs no table: every screen pixel becomes the
  // same number of space pixels. Other pictures go through the column table.
  const int whole = whole_scale_layout(layout) ? layout.w / SCREEN_W : 0;
  if (whole == 2) pairs_for(scaler, lut);
  const uint32_t* pairs = scaler.pair_pixels.data();
  for (int wy = area.y; wy < area.y + area.h; ++wy) {
    uint32_t* row = row_in(out, area.x, wy);
    const int source = scaler.row_source[wy - layout.y];
    // Rows that show the same screen row are copies of the first of them.
    if (source == previous_source) {
      std::memcpy(row, previous, static_cast<size_t>(area.w) * sizeof(uint32_t));
      continue;
    }
    const uint8_t* src = pixels + source * SCREEN_W;
    const int first = area.x - layout.x, end = first + area.w;
    switch (whole) {
      case 1: scale_row_whole<1>(src, lut, pairs, 1, first, end, row); break;
      case 2: scale_row_whole<2>(src, lut, pairs, 2, first, end, row); break;
      case 3: scale_row_whole<3>(src, lut, pairs, 3, first, end, row); break;
      case 4: scale_row_whole<4>(src, lut, pairs, 4, first, end, row); break;
      case 0: scale_row_any(scaler, src, lut, first, end, row); break;
      default: scale_row_whole<0>(src, lut, pairs, whole, first, end, row); break;
    }
    previous = row;
    previous_source = source;
  }
}

uint32_t palette_argb(const Rgb63& colour) {
  return 0xFF000000u | static_cast<uint32_t>(rgb63_to_255(colour.r & 63)) << 16 |
         static_cast<uint32_t>(rgb63_to_255(colour.g & 63)) << 8 | rgb63_to_255(colour.b & 63);
}
