// How the picture is laid into a window of any size and turned into window
// pixels. A window manager may leave the window at any size at all, down to a
// single pixel, so the scaler must never draw outside the buffer it is given.
#include "platform/backend/picture_scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/framebuffer.h"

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

TEST(PictureScaler, WholeScalesAreCentredAndPointsGoBackToTheirPixel) {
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

// The window's arithmetic, apart from any window: which window pixels show a
// screen area, which parts of the screen changed, the scaled picture itself
// and the palette's colours.

TEST(PictureScaler, AWindowAreaCoversEveryPixelOfTheScreenAreaRoundedOutwards) {
  const PictureLayout two = {100, 50, 1280, 960, 2};
  const PictureLayout half = {0, 120, 320, 240, 0.5};
  const struct {
    PictureLayout layout;
    Area screen, want;
  } cases[] = {
      {two, {0, 0, 640, 480}, {100, 50, 1280, 960}},
      {two, {3, 5, 1, 1}, {106, 60, 2, 2}},
      {two, {639, 479, 1, 1}, {1378, 1008, 2, 2}},
      {half, {3, 5, 1, 1}, {1, 122, 1, 1}},  // 1.5..2 and 2.5..3: out to 1..2 and 2..3
      {half, {2, 4, 2, 2}, {1, 122, 1, 1}},
      {half, {3, 3, 2, 2}, {1, 121, 2, 2}},
      {half, {630, 470, 10, 10}, {315, 355, 5, 5}},
  };
  for (const auto& c : cases) {
    const Area got = window_area(c.layout, c.screen);
    SCOPED_TRACE(std::to_string(c.screen.x) + "," + std::to_string(c.screen.y) + " scale " +
                 std::to_string(c.layout.scale));
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.w, c.want.w);
    EXPECT_EQ(got.h, c.want.h);
  }
}

TEST(PictureScaler, ChangedAreasAreTheChangedColumnsOfEachSixteenRowBand) {
  std::vector<uint8_t> before(SCREEN_W * SCREEN_H, 0), now(before);
  Area areas[MAX_BANDS];
  EXPECT_EQ(changed_areas(now.data(), before.data(), areas), 0);

  now[5 * SCREEN_W + 10] = 1;     // band 0
  now[12 * SCREEN_W + 300] = 2;   // band 0 again, further right
  now[16 * SCREEN_W + 0] = 3;     // band 1, first column
  now[479 * SCREEN_W + 639] = 4;  // the last band, last column
  ASSERT_EQ(changed_areas(now.data(), before.data(), areas), 3);
  const Area want[] = {{10, 0, 291, 16}, {0, 16, 1, 16}, {639, 464, 1, 16}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(areas[i].x, want[i].x) << i;
    EXPECT_EQ(areas[i].y, want[i].y) << i;
    EXPECT_EQ(areas[i].w, want[i].w) << i;
    EXPECT_EQ(areas[i].h, want[i].h) << i;
  }
}

// Every window pixel of the picture shows the screen pixel under it.
TEST(PictureScaler, TheScaledPictureShowsTheScreenPixelUnderEachWindowPixel) {
  std::vector<uint8_t> screen(SCREEN_W * SCREEN_H);
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x)
      screen[y * SCREEN_W + x] = static_cast<uint8_t>((x * 7 + y * 3) & 15);
  uint32_t lut[16];
  for (int i = 0; i < 16; ++i) lut[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x111111);

  for (const auto& size : {std::pair{640, 480}, {1300, 970}, {1920, 1440}, {500, 400}}) {
    PictureScaler scaler;
    scaler_setup(scaler, size.first, size.second, Scaling::WHOLE);
    const PictureLayout& l = scaler.layout;
    std::vector<uint32_t> window(static_cast<size_t>(size.first) * size.second, 0);
    scale_picture_area(scaler, screen.data(), lut, {l.x, l.y, l.w, l.h},
                       {window.data(), size.first * 4});
    int wrong = 0;
    for (int wy = l.y; wy < l.y + l.h; ++wy)
      for (int wx = l.x; wx < l.x + l.w; ++wx) {
        int sx = 0, sy = 0;
        window_to_screen(l, wx, wy, &sx, &sy);
        wrong +=
            window[static_cast<size_t>(wy) * size.first + wx] != lut[screen[sy * SCREEN_W + sx]];
      }
    EXPECT_EQ(wrong, 0) << size.first << "x" << size.second;
    EXPECT_EQ(window[0], l.x > 0 || l.y > 0 ? 0u : lut[screen[0]]) << "the letterbox is left alone";
  }
}

TEST(PictureScaler, PaletteEntriesBecomeOpaqueColoursOfFullRange) {
  EXPECT_EQ(palette_argb({0, 0, 0}), 0xFF000000u);
  EXPECT_EQ(palette_argb({63, 63, 63}), 0xFFFFFFFFu);
  EXPECT_EQ(palette_argb({42, 21, 0}), 0xFFAA5500u);
}

// Turning the screen's colour indices into window pixels: every scale a
// window can show (whole numbers and shrunk pictures), for the whole picture
// and for areas that start and end inside a screen pixel's group.

TEST(PictureScaler, EveryWindowPixelShowsItsScreenPixelAndNothingOutsideTheAreaChanges) {
  std::vector<uint8_t> pixels(SCREEN_W * SCREEN_H);
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) {
    pixels[i] = static_cast<uint8_t>((i * 7 + i / SCREEN_W * 3) % 16);
  }
  uint32_t lut[16];
  for (int i = 0; i < 16; ++i) lut[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x10203);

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

// The picture's sharp scales: where a whole-number scale gives way to one
// that fills the space, how a space pixel goes back to its screen pixel (the
// mouse), and that the drawing agrees with that: every space pixel inside a
// screen pixel has its colour, the one an edge falls in mixes the two sides,
// mostly of the screen pixel the mouse gives for it.

std::string name_of(int w, int h, Scaling s) {
  return std::to_string(w) + "x" + std::to_string(h) + (s == Scaling::WHOLE ? " whole" : " sharp");
}

TEST(PictureScaler, AWholeNumberScaleIsKeptWhileItFillsFourFifthsOfTheLimitingSide) {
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

TEST(PictureScaler, ASpacePixelGoesToTheScreenPixelUnderItsMiddleAndBack) {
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

TEST(PictureScaler, TheDrawingMixesOnlyWhereAnEdgeFallsAndMostlyAsTheMouseSees) {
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
TEST(PictureScaler, RedrawingAChangedAreaGivesTheWholeRedrawsPixels) {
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
