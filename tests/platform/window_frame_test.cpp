// The window's arithmetic, apart from any window: which window pixels show a
// screen area, which parts of the screen changed, the scaled picture itself
// and the palette's colours.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/picture_scaler.h"

namespace {

// Traces the rounding both ways. At scale 2 with offset 100,50, screen pixel 3,5 starts at 100 + 3
// * 2 = 106 and 50 + 5 * 2 = 60 and is two pixels wide and high. At scale 0.5 the edges can fall
// inside a window pixel: columns 3 and 4 span 1.5 to 2.5, so the area must run from 1 to 3, or a
// redraw would miss half of what changed.
TEST(WindowFrame, AWindowAreaCoversEveryPixelOfTheScreenAreaRoundedOutwards) {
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

TEST(WindowFrame, ChangedAreasAreTheChangedColumnsOfEachSixteenRowBand) {
  std::vector<uint8_t> before(SCREEN_W * SCREEN_H, 0), now(before);
  Area areas[MAX_BANDS];
  // Identical pictures give no area at all, so a band appears in the result only when something in
  // it differs.
  EXPECT_EQ(changed_areas(now.data(), before.data(), areas), 0);

  now[5 * SCREEN_W + 10] = 1;     // band 0
  now[12 * SCREEN_W + 300] = 2;   // band 0 again, further right
  now[16 * SCREEN_W + 0] = 3;     // band 1, first column
  now[479 * SCREEN_W + 639] = 4;  // the last band, last column
  ASSERT_EQ(changed_areas(now.data(), before.data(), areas), 3);
  // The first band's changes at columns 10 and 300 join into one area, 300 - 10 + 1 = 291 wide,
  // and it keeps the full 16 rows though only rows 5 and 12 differ. Row 479 lies in band 479 / 16
  // = 29, which starts at row 464.
  const Area want[] = {{10, 0, 291, 16}, {0, 16, 1, 16}, {639, 464, 1, 16}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(areas[i].x, want[i].x) << i;
    EXPECT_EQ(areas[i].y, want[i].y) << i;
    EXPECT_EQ(areas[i].w, want[i].w) << i;
    EXPECT_EQ(areas[i].h, want[i].h) << i;
  }
}

// Every window pixel of the picture shows the screen pixel under it.
TEST(WindowFrame, TheScaledPictureShowsTheScreenPixelUnderEachWindowPixel) {
  std::vector<uint8_t> screen(SCREEN_W * SCREEN_H);
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x)
      screen[y * SCREEN_W + x] = static_cast<uint8_t>((x * 7 + y * 3) & 15);
  uint32_t lut[16];
  for (int i = 0; i < 16; ++i) lut[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x111111);

  // Scale 1 without a border, scale 2 with a border on all sides, scale 3 without one, and a
  // picture shrunk to 500 wide with bands above and below.
  for (const auto& size : {std::pair{640, 480}, {1300, 970}, {1920, 1440}, {500, 400}}) {
    PictureScaler scaler;
    scaler_setup(scaler, size.first, size.second, Scaling::WHOLE);
    const PictureLayout& l = scaler.layout;
    // Zero marks pixels not drawn: each colour in the table has its top byte set, so none of them
    // can equal it.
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

TEST(WindowFrame, PaletteEntriesBecomeOpaqueColoursOfFullRange) {
  EXPECT_EQ(palette_argb({0, 0, 0}), 0xFF000000u);
  // Components run from 0 to 63 and are stretched to 0 to 255, so 63 has to reach 255 exactly;
  // likewise 42 becomes 170 (AA) and 21 becomes 85 (55), with red in the higher bits.
  EXPECT_EQ(palette_argb({63, 63, 63}), 0xFFFFFFFFu);
  EXPECT_EQ(palette_argb({42, 21, 0}), 0xFFAA5500u);
}

}  // namespace
