// Turning the screen's colour indices into window pixels: every scale a
// window can show (whole numbers and shrunk pictures), for the whole picture
// and for areas that start and end inside a screen pixel's group.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/backend/picture_scaler.h"
#include "platform/framebuffer.h"

namespace {

constexpr uint32_t kUntouched = 0xDEADBEEF;

TEST(WindowScaler, EveryWindowPixelShowsItsScreenPixelAndNothingOutsideTheAreaChanges) {
  std::vector<uint8_t> pixels(SCREEN_W * SCREEN_H);
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) {
    pixels[i] = static_cast<uint8_t>((i * 7 + i / SCREEN_W * 3) % 16);
  }
  uint32_t lut[16];
  for (int i = 0; i < 16; ++i) lut[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x10203);

  struct Size {
    int w, h;
  };
  // Scales 1 to 5, a letterboxed window, and pictures shrunk to fit.
  const Size sizes[] = {{640, 480},   {1280, 960},  {1920, 1440}, {2560, 1920},
                        {3200, 2400}, {1000, 1000}, {320, 240},   {500, 470}};
  // Screen areas: the whole screen, and areas whose edges fall anywhere.
  const Area screen_areas[] = {
      {0, 0, SCREEN_W, SCREEN_H}, {1, 1, 1, 1}, {3, 17, 250, 33}, {629, 470, 11, 10}, {0, 5, 7, 3}};
  for (const Size& size : sizes) {
    PictureScaler scaler;
    scaler_setup(scaler, size.w, size.h, Scaling::WHOLE);
    const PictureLayout& l = scaler.layout;
    for (const Area& screen_area : screen_areas) {
      SCOPED_TRACE(testing::Message() << size.w << " x " << size.h << ", area at " << screen_area.x
                                      << "," << screen_area.y);
      const Area a = window_area(l, screen_area);
      // Window areas may also start inside a group when a change is drawn
      // window pixel by window pixel; the same area a pixel in covers that.
      for (const Area& area : {a, Area{a.x + 1, a.y, a.w > 2 ? a.w - 2 : a.w, a.h}}) {
        std::vector<uint32_t> out(static_cast<size_t>(size.w) * size.h, kUntouched);
        scale_picture_area(scaler, pixels.data(), lut, area, {out.data(), size.w * 4});
        for (int y = 0; y < size.h; ++y) {
          for (int x = 0; x < size.w; ++x) {
            const uint32_t got = out[static_cast<size_t>(y) * size.w + x];
            const bool inside =
                x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
            uint32_t want = kUntouched;
            if (inside) {
              const int sx = scaler.column_source[x - l.x], sy = scaler.row_source[y - l.y];
              want = lut[pixels[sy * SCREEN_W + sx]];
            }
            ASSERT_EQ(got, want) << "window pixel " << x << "," << y;
          }
        }
      }
    }
  }
}

}  // namespace
