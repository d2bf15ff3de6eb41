// How the picture is laid into a window of any size and turned into window
// pixels. A window manager may leave the window at any size at all, down to a
// single pixel, so the scaler must never draw outside the buffer it is given.
#include "platform/backend/picture_scaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kUntouched = 0xDEADBEEF;
constexpr int kGuardRows = 64;

struct Size {
  int w, h;
};

std::string name_of(const Size& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// A window's pixel buffer with guard rows above and below it, all marked.
struct WindowBuffer {
  int w, h;
  std::vector<uint32_t> pixels;
  WindowBuffer(int w_, int h_)
      : w(w_), h(h_), pixels(static_cast<size_t>(w_ + 1) * (h_ + 2 * kGuardRows), kUntouched) {}
  uint32_t* window() { return pixels.data() + static_cast<size_t>(kGuardRows) * w; }
  int pitch() const { return w * static_cast<int>(sizeof(uint32_t)); }
  uint32_t at(int x, int y) const {
    return pixels[static_cast<size_t>(kGuardRows + y) * w + static_cast<size_t>(x)];
  }
  // Every buffer element outside the window rows, the spare one included.
  bool guards_untouched() const {
    const size_t window_begin = static_cast<size_t>(kGuardRows) * w;
    const size_t window_end = window_begin + static_cast<size_t>(w) * h;
    for (size_t i = 0; i < pixels.size(); ++i) {
      if ((i < window_begin || i >= window_end) && pixels[i] != kUntouched) return false;
    }
    return true;
  }
};

// A screen whose colour index changes with every column and row.
std::vector<uint8_t> test_screen() {
  std::vector<uint8_t> screen(SCREEN_W * SCREEN_H);
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x)
      screen[y * SCREEN_W + x] = static_cast<uint8_t>((x + y) & 15);
  return screen;
}

uint32_t lut_colour(int index) { return 0xFF000000u | static_cast<uint32_t>(index) * 0x111111u; }

struct AnyWindowSize : ::testing::TestWithParam<Size> {};

TEST_P(AnyWindowSize, ThePictureAndEveryAreaOfItStayInsideTheWindow) {
  const Size size = GetParam();
  PictureScaler scaler;
  scaler_setup(scaler, size.w, size.h, Scaling::WHOLE);
  const PictureLayout& layout = scaler.layout;
  EXPECT_GT(layout.scale, 0);
  EXPECT_GE(layout.x, 0);
  EXPECT_GE(layout.y, 0);
  EXPECT_LE(layout.x + layout.w, size.w);
  EXPECT_LE(layout.y + layout.h, size.h);
  if (size.w < SCREEN_W || size.h < SCREEN_H) {
    // Shrunk as little as the window allows: it fills one of its sides.
    EXPECT_TRUE(layout.w >= size.w - 1 || layout.h >= size.h - 1)
        << layout.w << "x" << layout.h << " in " << name_of(size);
  }

  const std::vector<uint8_t> screen = test_screen();
  uint32_t lut[16];
  for (int i = 0; i < 16; ++i) lut[i] = lut_colour(i);
  WindowBuffer buffer(size.w, size.h);
  // The whole screen, a band at the foot, and the pointer at the far corner
  // (it hangs over the screen's edge).
  const Area areas[] = {{0, 0, SCREEN_W, SCREEN_H},
                        {0, SCREEN_H - BAND_ROWS, SCREEN_W, BAND_ROWS},
                        {SCREEN_W - 1, SCREEN_H - 1, 11, 17}};
  for (const Area& screen_area : areas) {
    const Area a = window_area(layout, screen_area);
    if (a.w <= 0 || a.h <= 0) continue;
    ASSERT_GE(a.x, layout.x);
    ASSERT_GE(a.y, layout.y);
    ASSERT_LE(a.x + a.w, layout.x + layout.w);
    ASSERT_LE(a.y + a.h, layout.y + layout.h);
    scale_picture_area(scaler, screen.data(), lut, a, {buffer.window(), buffer.pitch()});
  }
  ASSERT_TRUE(buffer.guards_untouched()) << "drawn outside the window " << name_of(size);

  // Every window pixel of the picture shows its screen pixel; none around it
  // is touched (the border is the window's to fill).
  for (int y = 0; y < size.h; ++y) {
    for (int x = 0; x < size.w; ++x) {
      const bool inside =
          x >= layout.x && x < layout.x + layout.w && y >= layout.y && y < layout.y + layout.h;
      if (!inside) {
        ASSERT_EQ(buffer.at(x, y), kUntouched) << x << "," << y << " in " << name_of(size);
        continue;
      }
      int sx = -1, sy = -1;
      window_to_screen(layout, x, y, &sx, &sy);
      ASSERT_EQ(buffer.at(x, y), lut_colour((sx + sy) & 15))
          << x << "," << y << " in " << name_of(size);
    }
  }
}

TEST_P(AnyWindowSize, EveryWindowPointIsSomeScreenPixel) {
  const Size size = GetParam();
  const PictureLayout layout = picture_layout(size.w, size.h, Scaling::WHOLE);
  const struct {
    int x, y;
  } points[] = {{0, 0}, {size.w - 1, size.h - 1}, {size.w / 2, size.h / 2}, {-5000, 90000}};
  for (const auto& p : points) {
    int sx = -1, sy = -1;
    window_to_screen(layout, p.x, p.y, &sx, &sy);
    EXPECT_GE(sx, 0);
    EXPECT_LT(sx, SCREEN_W);
    EXPECT_GE(sy, 0);
    EXPECT_LT(sy, SCREEN_H);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, AnyWindowSize,
                         ::testing::Values(Size{1, 1}, Size{1, 1000}, Size{1000, 1}, Size{1000, 10},
                                           Size{20, 400}, Size{2, 3}, Size{160, 120},
                                           Size{639, 480}, Size{640, 479}, Size{641, 481},
                                           Size{1000, 600}, Size{1281, 961}, Size{1920, 1080}),
                         [](const auto& case_info) { return name_of(case_info.param); });

TEST(PictureLayout, WholeScalesAreCentredAndPointsGoBackToTheirPixel) {
  const struct {
    Size window;
    double scale;
    int x, y;
  } cases[] = {
      {{640, 480}, 1, 0, 0},
      {{1000, 600}, 1, 180, 60},
      {{1920, 1080}, 2, 320, 60},
      {{1281, 961}, 2, 0, 0},
      {{320, 240}, 0.5, 0, 0},
      // One short of twice the screen keeps scale 1; a wide desktop takes 3.
      {{1279, 959}, 1, 319, 239},
      {{3000, 1500}, 3, 540, 30},
  };
  for (const auto& c : cases) {
    const PictureLayout layout = picture_layout(c.window.w, c.window.h, Scaling::WHOLE);
    EXPECT_EQ(layout.scale, c.scale) << name_of(c.window);
    EXPECT_EQ(layout.x, c.x) << name_of(c.window);
    EXPECT_EQ(layout.y, c.y) << name_of(c.window);
    if (c.scale < 1) continue;
    for (const auto& [sx, sy] : {std::pair{0, 0}, std::pair{639, 479}, std::pair{123, 45}}) {
      int wx, wy, bx, by;
      screen_to_window(layout, sx, sy, &wx, &wy);
      window_to_screen(layout, wx, wy, &bx, &by);
      EXPECT_EQ(bx, sx) << name_of(c.window);
      EXPECT_EQ(by, sy) << name_of(c.window);
    }
  }
}

// The same scaler drawing with new colours (a palette change, a fade) shows
// the new ones at every whole-number scale, the scales with tables of their
// own too, and at every column an area can start at.
TEST(ScaledColours, ANewPaletteIsShownAtOnce) {
  const std::vector<uint8_t> screen = test_screen();
  for (const Size window : {Size{640, 480}, Size{1280, 960}, Size{1920, 1440}, Size{2560, 1920}}) {
    SCOPED_TRACE(name_of(window));
    PictureScaler scaler;
    scaler_setup(scaler, window.w, window.h, Scaling::WHOLE);
    const int k = window.w / SCREEN_W;
    for (const uint32_t shade : {0x010101u, 0x030507u}) {
      uint32_t lut[16];
      for (int i = 0; i < 16; ++i) lut[i] = 0xFF000000u | static_cast<uint32_t>(i) * shade;
      for (const Area area : {Area{0, 0, window.w, window.h}, Area{k + 1, 3, 4 * k + 3, 2}}) {
        WindowBuffer buffer(window.w, window.h);
        scale_picture_area(scaler, screen.data(), lut, area, {buffer.window(), buffer.pitch()});
        for (int y = area.y; y < area.y + area.h; ++y) {
          for (int x = area.x; x < area.x + area.w; ++x) {
            ASSERT_EQ(buffer.at(x, y), lut[screen[(y / k) * SCREEN_W + x / k]])
                << "window pixel " << x << "," << y << ", shade " << shade;
          }
        }
        EXPECT_TRUE(buffer.guards_untouched());
      }
    }
  }
}

}  // namespace
