// The picture's sharp scales: where a whole-number scale gives way to one
// that fills the space, how a space pixel goes back to its screen pixel (the
// mouse), and that the drawing agrees with that: every space pixel inside a
// screen pixel has its colour, the one an edge falls in mixes the two sides,
// mostly of the screen pixel the mouse gives for it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend/picture_scaler.h"

namespace {

std::string name_of(int w, int h, Scaling s) {
  return std::to_string(w) + "x" + std::to_string(h) + (s == Scaling::WHOLE ? " whole" : " sharp");
}

TEST(SharpScale, AWholeNumberScaleIsKeptWhileItFillsFourFifthsOfTheLimitingSide) {
  const struct {
    int w, h;
    Scaling scaling;
    PictureLayout want;
  } cases[] = {
      {640, 480, Scaling::SHARP, {0, 0, 640, 480, 1}},
      // Exactly four fifths of the height: kept; a pixel more: filled.
      {800, 600, Scaling::SHARP, {80, 60, 640, 480, 1}},
      {801, 601, Scaling::SHARP, {0, 0, 801, 601, 801 / 640.0}},
      {1000, 600, Scaling::SHARP, {180, 60, 640, 480, 1}},
      {1600, 1200, Scaling::SHARP, {160, 120, 1280, 960, 2}},
      {1601, 1201, Scaling::SHARP, {0, 0, 1601, 1201, 1601 / 640.0}},
      {1920, 1080, Scaling::SHARP, {320, 60, 1280, 960, 2}},
      {1280, 1024, Scaling::SHARP, {0, 32, 1280, 960, 2}},
      // A laptop's page and window, a monitor's page: the height filled.
      {1366, 632, Scaling::SHARP, {261, 0, 843, 632, 843 / 640.0}},
      {1366, 728, Scaling::SHARP, {197, 0, 971, 728, 971 / 640.0}},
      {1920, 945, Scaling::SHARP, {330, 0, 1260, 945, 1260 / 640.0}},
      // Narrower than four to three, the width limits: a phone upright.
      {700, 1000, Scaling::SHARP, {30, 260, 640, 480, 1}},
      {1081, 2000, Scaling::SHARP, {0, 594, 1081, 811, 1081 / 640.0}},
      // Whole pixels only: however much border.
      {801, 601, Scaling::WHOLE, {80, 60, 640, 480, 1}},
      {1366, 632, Scaling::WHOLE, {363, 76, 640, 480, 1}},
      {1601, 1201, Scaling::WHOLE, {160, 120, 1280, 960, 2}},
      // Smaller than the picture: shrunk either way.
      {320, 240, Scaling::SHARP, {0, 0, 320, 240, 0.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(name_of(c.w, c.h, c.scaling));
    const PictureLayout got = picture_layout(c.w, c.h, c.scaling);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.w, c.want.w);
    EXPECT_EQ(got.h, c.want.h);
    EXPECT_DOUBLE_EQ(got.scale, c.want.scale);
    EXPECT_EQ(whole_scale_layout(got), c.want.scale == std::floor(c.want.scale));
  }
}

// Space sizes at scales between 1 and 3, whole and not.
const int kLengths[] = {640, 641, 700, 843, 971, 1081, 1260, 1280, 1601, 1919};

TEST(SharpScale, ASpacePixelGoesToTheScreenPixelUnderItsMiddleAndBack) {
  for (int w : kLengths) {
    SCOPED_TRACE(w);
    const int h = static_cast<int>(std::lround(w * 0.75));
    const PictureLayout layout = {7, 3, w, h, w / 640.0};
    std::vector<int> per_screen_pixel(SCREEN_W, 0);
    for (int i = 0; i < w; ++i) {
      int sx = -1, sy = -1;
      window_to_screen(layout, layout.x + i, layout.y, &sx, &sy);
      // The middle of space pixel i, in screen pixels.
      ASSERT_EQ(sx, static_cast<int>(std::floor((i + 0.5) * SCREEN_W / w))) << "space pixel " << i;
      ++per_screen_pixel[sx];
    }
    const int n = w / SCREEN_W;
    for (int s = 0; s < SCREEN_W; ++s) {
      ASSERT_TRUE(per_screen_pixel[s] == n || per_screen_pixel[s] == n + 1)
          << "screen pixel " << s << " has " << per_screen_pixel[s];
      int wx, wy, bx, by;
      screen_to_window(layout, s, s * SCREEN_H / SCREEN_W, &wx, &wy);
      window_to_screen(layout, wx, wy, &bx, &by);
      ASSERT_EQ(bx, s);
      ASSERT_EQ(by, s * SCREEN_H / SCREEN_W);
    }
  }
}

uint32_t grey(int v) { return 0xFF000000u | static_cast<uint32_t>(v) * 0x010101u; }

// A screen of stripes one pixel wide (across or down), in greys far apart.
std::vector<uint8_t> stripes(bool across) {
  std::vector<uint8_t> screen(SCREEN_W * SCREEN_H);
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x)
      screen[y * SCREEN_W + x] = static_cast<uint8_t>(((across ? x : y) * 7) % 16);
  return screen;
}

TEST(SharpScale, TheDrawingMixesOnlyWhereAnEdgeFallsAndMostlyAsTheMouseSees) {
  uint32_t lut[16];
  for (int i = 0; i < 16; ++i) lut[i] = grey(i * 17);
  for (int w : kLengths) {
    for (bool across : {true, false}) {
      SCOPED_TRACE(std::to_string(w) + (across ? " across" : " down"));
      const int h = static_cast<int>(std::lround(w * 0.75));
      PictureScaler scaler;
      scaler_setup_layout(scaler, {0, 0, w, h, w / 640.0}, true);
      const std::vector<uint8_t> screen = stripes(across);
      std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0);
      scale_picture_area(scaler, screen.data(), lut, {0, 0, w, h}, {out.data(), w * 4});
      const int length = across ? w : h, screen_length = across ? SCREEN_W : SCREEN_H;
      const double scale = static_cast<double>(length) / screen_length;
      int mixed = 0;
      for (int i = 0; i < length; ++i) {
        int sx, sy;
        window_to_screen(scaler.layout, across ? i : 0, across ? 0 : i, &sx, &sy);
        const int s = across ? sx : sy;
        const int own = lut[screen[across ? s : s * SCREEN_W]] & 0xFF;
        const int got = out[across ? i : static_cast<size_t>(i) * w] & 0xFF;
        const int side = i < s * scale - 1e-9 ? -1 : i + 1 > (s + 1) * scale + 1e-9 ? 1 : 0;
        if (side == 0) {
          ASSERT_EQ(got, own) << "space pixel " << i << " lies in screen pixel " << s;
          continue;
        }
        const int n = s + side;
        const int other = lut[screen[across ? n : n * SCREEN_W]] & 0xFF;
        // The share of the other side, as the space pixel covers it.
        const double edge = (side < 0 ? s : s + 1) * scale;
        const double share = side < 0 ? edge - i : i + 1 - edge;
        ASSERT_NEAR(got, own + (other - own) * share, 1.5) << "space pixel " << i;
        ASSERT_LE(std::abs(got - own), std::abs(got - other) + 1) << "space pixel " << i;
        mixed += got != own;
      }
      if (length % screen_length != 0) {
        EXPECT_GT(mixed, 0);
      } else {
        EXPECT_EQ(mixed, 0) << "a whole-number scale has no mixed pixels";
      }
    }
  }
}

// What a change redraws is what a whole redraw would show: the area's space
// pixels reach out to every pixel the changed screen pixels colour, mixed
// edges included.
TEST(SharpScale, RedrawingAChangedAreaGivesTheWholeRedrawsPixels) {
  uint32_t lut[16];
  for (int i = 0; i < 16; ++i) lut[i] = grey(i * 17);
  for (int w : {843, 971, 1260}) {
    SCOPED_TRACE(w);
    const int h = static_cast<int>(std::lround(w * 0.75));
    PictureScaler scaler;
    scaler_setup(scaler, w, h, Scaling::SHARP);
    std::vector<uint8_t> before(SCREEN_W * SCREEN_H, 0), after = before;
    const Area changed = {101, 37, 3, 5};
    for (int y = changed.y; y < changed.y + changed.h; ++y)
      for (int x = changed.x; x < changed.x + changed.w; ++x) after[y * SCREEN_W + x] = 15;
    std::vector<uint32_t> part(static_cast<size_t>(w) * h), whole(part.size());
    const PixelBuffer part_out = {part.data(), w * 4}, whole_out = {whole.data(), w * 4};
    scale_picture_area(scaler, before.data(), lut, {0, 0, w, h}, part_out);
    scale_picture_area(scaler, after.data(), lut, window_area(scaler.layout, changed), part_out);
    scale_picture_area(scaler, after.data(), lut, {0, 0, w, h}, whole_out);
    int wrong = 0;
    for (size_t i = 0; i < part.size(); ++i) wrong += part[i] != whole[i];
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
