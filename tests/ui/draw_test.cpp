/*
 * Draws with the text, line and frame helpers on the headless screen, then checks both the pixels
 * and the graphics settings left behind. The fixture opens the screen and sets a full-screen
 * viewport before each test, so the coordinates here are screen coordinates. Colour, line style,
 * text style and viewport are shared state of the graphics library: a helper draws with what is in
 * force when it is called, and what it leaves in force meets the next drawing call.
 */
#include "ui/draw.h"

#include <gtest/gtest.h>

#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "support/test_env.h"
#include "ui/ui_screen.h"

namespace {

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    open_program_screen();
    full_screen_viewport();
  }
  // As a member it is constructed before SetUp runs, so the headless machine is there when the
  // graphics open.
  TestDir dir{false};
};

TEST_F(DrawTest, TextStylesSetFontSizeJustificationAndScale) {
  struct Case {
    int16_t style;
    int font, size, vert, multx, divx, multy, divy;
  };
  const Case cases[] = {
      {1, SMALL_FONT, USER_CHAR_SIZE, TOP_TEXT, 1, 1, 1, 1},
      {2, SMALL_FONT, USER_CHAR_SIZE, TOP_TEXT, 14, 10, 14, 10},
      {3, TRIPLEX_FONT, USER_CHAR_SIZE, TOP_TEXT, 45, 100, 1, 2},
      {4, TRIPLEX_FONT, USER_CHAR_SIZE, TOP_TEXT, 57, 100, 1, 2},
      {5, DEFAULT_FONT, 1, TOP_TEXT, 57, 100, 1, 2},
      {6, TRIPLEX_FONT, USER_CHAR_SIZE, CENTER_TEXT, 1, 1, 1, 1},
      {7, SMALL_FONT, USER_CHAR_SIZE, TOP_TEXT, 98, 100, 11, 10},
      {8, DEFAULT_FONT, 2, TOP_TEXT, 98, 100, 11, 10},
      {9, SMALL_FONT, USER_CHAR_SIZE, TOP_TEXT, 1, 1, 15, 10},
  };
  for (const Case& c : cases) {
    set_text_style(c.style);
    const TextSettings t = current_text_settings();
    SCOPED_TRACE(c.style);
    EXPECT_EQ(t.font, c.font);
    EXPECT_EQ(t.size, c.size);
    EXPECT_EQ(t.direction, HORIZ_DIR);
    EXPECT_EQ(t.horiz, LEFT_TEXT);
    EXPECT_EQ(t.vert, c.vert);
    // The bitmap font is scaled by its size alone, so the ratios in the rows of styles 5 and 8 are
    // not compared.
    if (c.font == DEFAULT_FONT) continue;
    EXPECT_EQ(t.multx, c.multx);
    EXPECT_EQ(t.divx, c.divx);
    EXPECT_EQ(t.multy, c.multy);
    EXPECT_EQ(t.divy, c.divy);
  }
}

TEST_F(DrawTest, StyleNumbersOutsideOneToNineChangeNothing) {
  // Style 6 is the one row of the table above with CENTER_TEXT, so a fall-back to another style
  // would show in vert.
  set_text_style(6);
  const TextSettings before = current_text_settings();
  for (int16_t style : {0, 10, -1}) {
    set_text_style(style);
    const TextSettings after = current_text_settings();
    EXPECT_EQ(after.font, before.font);
    EXPECT_EQ(after.size, before.size);
    EXPECT_EQ(after.vert, before.vert);
    EXPECT_EQ(after.multy, before.multy);
  }
}

TEST_F(DrawTest, ShadowTextIsGreyOverDarkGreyAndReturnsOneWidth) {
  set_text_style(8);
  const int16_t w = shadow_text(100, 100, "I");
  EXPECT_EQ(w, textwidth("I"));
  EXPECT_EQ(getcolor(), 7);
  // The 16 x 16 "I" of the bitmap font at size 2: the shadow shows where the
  // text does not cover it, two pixels right and down.
  EXPECT_GT(count_colour(100, 100, 117, 117, 7), 0);
  EXPECT_GT(count_colour(102, 102, 119, 119, 3), 0);
  EXPECT_EQ(count_colour(100, 100, 101, 119, 3) + count_colour(100, 100, 119, 101, 3), 0);
}

TEST_F(DrawTest, MeasuredLineHeightFollowsTheStyle) {
  set_text_style(8);
  // The height follows the text style in force at the call: the 8 rows of the bitmap font give 16
  // at size 2 and 8 at size 1.
  measure_line_height();
  EXPECT_EQ(line_height, 16);
  set_text_style(5);
  measure_line_height();
  EXPECT_EQ(line_height, 8);
}

TEST_F(DrawTest, LinePatternZeroIsSolidEvenAfterADottedStyle) {
  setlinestyle(USERBIT_LINE, 0x5555, NORM_WIDTH);
  draw_line(10, 10, 40, 10, 14, 0);
  EXPECT_EQ(count_colour(10, 10, 40, 10, 14), 31);
  draw_line(10, 12, 40, 12, 14, 0x5555);
  // The pattern's first bit is off and its bits alternate, so 15 of the 31 pixels are lit.
  EXPECT_EQ(count_colour(10, 12, 40, 12, 14), 15);
  EXPECT_EQ(current_line_settings().style, USERBIT_LINE);
}

TEST_F(DrawTest, FilledBoxOutlineLiesOnePixelOutsideTheBar) {
  setlinestyle(SOLID_LINE, 0xFFFF, NORM_WIDTH);
  filled_box(50, 50, 60, 55, 12, 14);
  EXPECT_EQ(count_colour(50, 50, 60, 55, 12), 11 * 6);
  // The rectangle one pixel larger on each side has 13 x 8 = 104 pixels; less the bar's 66, the
  // outline keeps 38.
  EXPECT_EQ(count_colour(49, 49, 61, 56, 14), 13 * 8 - 11 * 6);
  EXPECT_EQ(current_fill_colour(), 12);
  EXPECT_EQ(getcolor(), 14);
}

TEST_F(DrawTest, InsetFrameLooksPressedIn) {
  inset_frame(100, 100, 140, 120);
  // Top: dotted black over the black screen shows nothing; light grey right
  // edge every second pixel, solid light grey bottom up to the black left
  // edge, corner pixel light grey.
  EXPECT_EQ(count_colour(140, 100, 140, 120, 7), 11);
  EXPECT_EQ(count_colour(100, 120, 140, 120, 7), 40);
  EXPECT_EQ(headless::pixel(140, 120), 7);
  EXPECT_EQ(getcolor(), 0);
  EXPECT_EQ(current_line_settings().style, SOLID_LINE);

  // On a white ground the black top is dotted and the black left edge solid.
  setfillstyle(SOLID_FILL, 15);
  bar(200, 200, 260, 240);
  inset_frame(210, 210, 250, 230);
  EXPECT_EQ(count_colour(210, 210, 250, 210, 0), 21);
  EXPECT_EQ(count_colour(210, 210, 210, 230, 0), 21);
}

TEST_F(DrawTest, BevelFrameCutsItsCornersAndEndsSolid) {
  setfillstyle(SOLID_FILL, 1);
  bar(0, 0, 100, 100);
  // The third and fourth numbers are a width and a height, unlike inset_frame's second corner: the
  // far corner is (10 + 40, 10 + 20) = (50, 30).
  bevel_frame(10, 10, 40, 20, 2, 14);
  // The cut corners leave the rectangle's corner pixels alone.
  EXPECT_EQ(headless::pixel(10, 10), 1);
  EXPECT_EQ(headless::pixel(50, 30), 1);
  EXPECT_EQ(headless::pixel(10, 30), 1);
  EXPECT_EQ(headless::pixel(50, 10), 1);
  // The white top-left corner, a dotted light grey top, dotted yellow sides.
  EXPECT_EQ(headless::pixel(11, 11), 15);
  // A solid top would count 37 pixels here and a dotted one about half of that, which the two
  // bounds enclose.
  EXPECT_GT(count_colour(12, 10, 48, 10, 7), 15);
  EXPECT_LT(count_colour(12, 10, 48, 10, 7), 22);
  EXPECT_GT(count_colour(10, 13, 10, 28, 14), 5);
  EXPECT_LT(count_colour(10, 13, 10, 28, 14), 12);
  // The top-right corner is drawn solid.
  EXPECT_EQ(headless::pixel(49, 11), 14);
  EXPECT_EQ(current_line_settings().style, SOLID_LINE);
}

TEST_F(DrawTest, CharBoxOfZeroCharactersHasNoWidthButFullHeight) {
  set_text_style(8);
  int16_t right = -1, bottom = -1;
  // Both results start at -1, so one that is not written for a count of zero would show.
  inset_char_box(30, 40, &right, &bottom, 0);
  EXPECT_EQ(right, 30);
  EXPECT_EQ(bottom, 40 + 16 + 3);
  inset_char_box(30, 40, &right, &bottom, 3);
  EXPECT_EQ(right, 30 + 3 * 16);
}

TEST_F(DrawTest, FullScreenViewportCoversTheScreenWithClipping) {
  setviewport(10, 10, 20, 20, 0);
  full_screen_viewport();
  const ViewportInfo v = current_viewport();
  EXPECT_EQ(v.left, 0);
  EXPECT_EQ(v.top, 0);
  EXPECT_EQ(v.right, 639);
  EXPECT_EQ(v.bottom, 479);
  EXPECT_EQ(v.clip, 1);
}

}  // namespace
