// The graphics library on the headless machine: viewports, lines and their
// patterns, bars, text measurement and drawing, image blocks, the palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "platform/fonts.h"
#include "platform/framebuffer.h"
#include "platform/video_bios.h"
#include "support/screen_count.h"

namespace {

// Tests of the graphics library draw through its public calls and read the result back from the
// headless machine's screen, by single pixel, by counts of a colour or by bounding box. SetUp
// installs the machine and opens 640 by 480 graphics before the body of each fixture test runs.
// The early tests check hand-computed pixels, sizes and text cells. The GraphicsRows tests at the
// end draw random shapes twice, once through the library and once into a plain pixel model, then
// compare the whole screen. Library calls take viewport coordinates, while the helpers and the
// model take screen coordinates.
class Graphics : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::install();
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is drawn with
    // graphics closed.
    ASSERT_EQ(graphresult(), grOk);
  }
};

uint8_t px(int x, int y) { return headless::pixel(x, y); }

// Starts inside out: left and top lie beyond the screen and right and bottom are -1, so the first
// lit pixel replaces all four. A right edge still at -1 means that no pixel was found.
struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};
// The bounding box of everything that is not black.
Box ink_box() {
  Box b;
  for (int y = 0; y < SCREEN_H; ++y) {
    for (int x = 0; x < SCREEN_W; ++x) {
      // Colour 0 is skipped, so something drawn in black leaves the box empty.
      if (!px(x, y)) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

// A plain TEST, because the display has to be switched off between install and initgraph, and the
// fixture would already have opened graphics by then.
TEST(GraphicsStart, NoDisplayLeavesGraphicsClosed) {
  headless::install();
  headless::set_display_available(false);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grNotDetected);
  EXPECT_FALSE(graphics_open());
}

TEST_F(Graphics, OpensAtVgaHigh) {
  EXPECT_TRUE(graphics_open());
  EXPECT_EQ(getmaxx(), 639);
  EXPECT_EQ(getmaxy(), 479);
  EXPECT_GE(registerfarbgifont(&triplex_font_data), 0);
  EXPECT_GE(registerfarbgifont(&small_font_data), 0);
  EXPECT_GE(registerbgidriver(&egavga_driver_data), 0);
  closegraph();
  EXPECT_FALSE(graphics_open());
}

TEST_F(Graphics, ViewportMovesOriginAndClips) {
  // The position is moved away from the origin first, so that the zeros below show setviewport
  // resetting it.
  moveto(30, 30);
  setviewport(100, 50, 199, 149, 1);
  EXPECT_EQ(getx(), 0);
  EXPECT_EQ(gety(), 0);
  putpixel(0, 0, 4);
  EXPECT_EQ(px(100, 50), 4);
  // getpixel takes viewport coordinates, so its (0, 0) is the same pixel as screen (100, 50)
  // above.
  EXPECT_EQ(getpixel(0, 0), 4u);

  setfillstyle(SOLID_FILL, 2);
  // The bar reaches past all four sides of the viewport, so what remains is the viewport itself:
  // columns 100 to 199 by rows 50 to 149.
  bar(-50, -50, 500, 500);
  EXPECT_EQ(count_colour(0, 0, 639, 479, 2), 100 * 100);
  EXPECT_EQ(px(99, 50), 0);
  EXPECT_EQ(px(200, 149), 0);
  EXPECT_EQ(px(199, 150), 0);

  setcolor(14);
  line(-20, 10, 300, 10);
  // Viewport row 10 is screen row 50 + 10 = 60. The line would run from screen column 80 to 400
  // and is cut to columns 100 to 199.
  EXPECT_EQ(count_colour(0, 60, 639, 60, 14), 100);

  // Without clipping, drawing still ends at the screen's edge.
  setviewport(600, 0, 639, 479, 0);
  line(0, 5, 1000, 5);
  // With the origin at 600 the line runs from 600 towards 1600, and the screen keeps columns 600
  // to 639, which is 40 pixels.
  EXPECT_EQ(count_colour(0, 5, 639, 5, 14), 40);
  // Column -1 is screen column 599: outside the viewport but on the screen, so it is drawn while
  // clipping is off.
  putpixel(-1, 0, 9);
  EXPECT_EQ(px(599, 0), 9);
}

TEST_F(Graphics, InvalidViewportKeepsTheOldOne) {
  setviewport(10, 20, 110, 120, 1);
  const ViewportInfo good = current_viewport();
  struct Rect {
    int l, t, r, b;
  };
  // Each rectangle breaks one rule: left below 0, top below 0, right past 639, bottom past 479,
  // right before left, bottom above top.
  for (const Rect& r : {Rect{-1, 0, 10, 10}, Rect{0, -1, 10, 10}, Rect{0, 0, 640, 10},
                        Rect{0, 0, 10, 480}, Rect{50, 0, 49, 10}, Rect{0, 50, 10, 49}}) {
    setviewport(r.l, r.t, r.r, r.b, 1);
    const ViewportInfo now = current_viewport();
    EXPECT_EQ(now.left, good.left);
    EXPECT_EQ(now.top, good.top);
    EXPECT_EQ(now.right, good.right);
    EXPECT_EQ(now.bottom, good.bottom);
  }
  // Drawing must still use the old origin as well, not merely report it.
  putpixel(0, 0, 7);
  EXPECT_EQ(px(10, 20), 7);
}

TEST_F(Graphics, LinesIncludeBothEnds) {
  setcolor(12);
  line(3, 4, 9, 7);
  EXPECT_EQ(px(3, 4), 12);
  EXPECT_EQ(px(9, 7), 12);
  // The line spans 6 columns and 3 rows. It takes one pixel per step along the longer axis, and
  // both ends count, so it has 7 pixels.
  EXPECT_EQ(count_colour(0, 0, 20, 20, 12), 7);
  moveto(50, 50);
  lineto(50, 40);
  EXPECT_EQ(count_colour(50, 40, 50, 50, 12), 11);
  EXPECT_EQ(getx(), 50);
  EXPECT_EQ(gety(), 40);
}

TEST_F(Graphics, UserPatternLightsEverySecondPixelAndRestartsEachLine) {
  setcolor(15);
  // 0x5555 is 0101... in binary and is read from bit 15 down, so the first pixel of a line is off
  // and the second is on.
  setlinestyle(USERBIT_LINE, 0x5555, NORM_WIDTH);
  line(10, 10, 41, 10);
  // 32 pixels run through the 16-bit pattern twice, which also covers the wrap from bit 0 back to
  // bit 15.
  for (int x = 10; x <= 41; ++x) EXPECT_EQ(px(x, 10), (x - 10) % 2 ? 15 : 0) << "x=" << x;

  // Two joined lines of three pixels: each starts on bit 15 (off) again.
  moveto(10, 20);
  lineto(12, 20);
  // Pixel 12 is shared by both lines. If the pattern ran on across the join, this line would start
  // on bit 12, which is set, and light it.
  lineto(14, 20);
  EXPECT_EQ(px(10, 20), 0);
  EXPECT_EQ(px(11, 20), 15);
  EXPECT_EQ(px(12, 20), 0);
  EXPECT_EQ(px(13, 20), 15);
  EXPECT_EQ(px(14, 20), 0);

  // The pattern argument counts for USERBIT_LINE alone; a solid line is drawn whole even when it
  // is 0.
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  line(10, 30, 41, 30);
  EXPECT_EQ(count_colour(10, 30, 41, 30, 15), 32);
}

TEST_F(Graphics, RectangleUsesLineStyleAndBarHasNoOutline) {
  setcolor(15);
  setlinestyle(USERBIT_LINE, 0x5555, NORM_WIDTH);
  rectangle(10, 10, 20, 16);
  EXPECT_EQ(px(10, 10), 0);  // every side starts on an unlit bit
  EXPECT_EQ(px(11, 10), 15);
  EXPECT_EQ(px(11, 16), 15);
  EXPECT_EQ(px(10, 11), 15);
  EXPECT_EQ(px(20, 11), 15);
  EXPECT_EQ(count_colour(11, 11, 19, 15, 15), 0);

  setlinestyle(SOLID_LINE, 0xFFFF, NORM_WIDTH);
  rectangle(30, 10, 40, 16);
  // Two full rows of 11, plus two sides of 5, since the corners already belong to the rows.
  EXPECT_EQ(count_colour(30, 10, 40, 16, 15), 11 * 2 + 5 * 2);

  setfillstyle(SOLID_FILL, 2);
  bar(50, 10, 60, 16);
  EXPECT_EQ(count_colour(50, 10, 60, 16, 2), 11 * 7);
  // The area is one pixel larger than the bar on each side, so an outline in the drawing colour
  // would be found on or around its edge.
  EXPECT_EQ(count_colour(49, 9, 61, 17, 15), 0);
  EXPECT_EQ(count_colour(49, 9, 61, 17, 0), 13 * 9 - 11 * 7);

  // An empty fill paints colour 0 and ignores the colour passed with it: the green pixel turns
  // black, not 9, and is not left as it was.
  setfillstyle(EMPTY_FILL, 9);
  bar(52, 12, 52, 12);
  EXPECT_EQ(px(52, 12), 0);
}

TEST_F(Graphics, ImageSizeOfThePicture) {
  // A block is 4 header bytes, then for each row four planes of whole bytes, then 2 closing bytes.
  // Here 155 pixels need 20 bytes a plane, and 20 * 4 * 157 + 6 = 12566.
  EXPECT_EQ(imagesize(12, 50, 166, 206), 12566u);
  EXPECT_EQ(imagesize(0, 0, 0, 0), 4u + 4u + 2u);
  // Nine pixels spill into a second byte in each plane, for each of the two rows.
  EXPECT_EQ(imagesize(0, 0, 8, 1), 4u + 2 * 4 * 2 + 2u);
}

TEST_F(Graphics, ImageRoundTripIsPixelExact) {
  for (int y = 0; y < 37; ++y) {
    // The formula mixes x and y so that neighbouring pixels differ and a shifted or transposed
    // copy shows. The width of 29 also leaves the last byte of each plane partly filled.
    for (int x = 0; x < 29; ++x) putpixel(100 + x, 60 + y, (x * 7 + y * 3 + x * y) & 15);
  }
  std::vector<uint8_t> block(imagesize(100, 60, 128, 96));
  setviewport(50, 30, 400, 300, 1);
  // The viewport origin is (50, 30), so this reads the screen area starting at (100, 60) where the
  // pattern was drawn.
  getimage(50, 30, 78, 66, block.data());
  // The header holds width - 1 and height - 1 as 16-bit words, low byte first.
  EXPECT_EQ(block[0] | block[1] << 8, 28);
  EXPECT_EQ(block[2] | block[3] << 8, 36);
  putimage(150, 200, block.data(), COPY_PUT);
  for (int y = 0; y < 37; ++y) {
    for (int x = 0; x < 29; ++x) {
      ASSERT_EQ(px(200 + x, 230 + y), px(100 + x, 60 + y)) << x << "," << y;
    }
  }
  // Clipped to the viewport: only the part inside it changes.
  setviewport(300, 300, 310, 305, 1);
  // The block's corner falls at screen (295, 295), so viewport pixel (300, 300) shows block pixel
  // (5, 5), which came from (105, 65).
  putimage(-5, -5, block.data(), COPY_PUT);
  EXPECT_EQ(px(300, 300), px(105, 65));
  EXPECT_EQ(px(299, 300), 0);
  EXPECT_EQ(px(300, 299), 0);
  EXPECT_EQ(px(311, 300), 0);
}

TEST_F(Graphics, HandMadeBlockDecodesPlanes) {
  // 9 x 1 pixels: two bytes a plane, planes in the order intensity, red,
  // green, blue.
  const uint8_t block[] = {8,    0,    0, 0,  // width - 1, height - 1
                           0x88, 0x80,        // intensity: pixels 0, 4, 8
                           0xA0, 0x00,        // red: pixels 0, 2
                           0xC0, 0x00,        // green: pixels 0, 1
                           0x80, 0x80,        // blue: pixels 0, 8
                           0,    0};
  putimage(20, 40, block, COPY_PUT);
  // Planes weigh 8, 4, 2 and 1. Pixel 0 is set in all four and gives 15, while pixel 8 has
  // intensity and blue and gives 8 + 1 = 9.
  const int expected[9] = {15, 2, 4, 0, 8, 0, 0, 0, 9};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(px(20 + i, 40), expected[i]) << "pixel " << i;

  std::vector<uint8_t> back(imagesize(20, 40, 28, 40));
  getimage(20, 40, 28, 40, back.data());
  // The comparison takes in the unused bits of each second byte and the two closing bytes, so
  // getimage has to write those as 0 too.
  EXPECT_EQ(0, std::memcmp(back.data(), block, sizeof block));
}

TEST_F(Graphics, PaletteChangeRecoloursDrawnPixels) {
  putpixel(5, 5, 5);
  EXPECT_EQ(headless::pixel_rgb(5, 5), 0xAA00AAu);
  const uint64_t presents = headless::present_count();
  setrgbpalette(5, 63, 0, 0);
  EXPECT_EQ(headless::pixel_rgb(5, 5), 0xFF0000u);
  // The screen stores colour numbers, so a palette change alters the shown colour and leaves the
  // pixel's value alone.
  EXPECT_EQ(px(5, 5), 5);
  EXPECT_GT(headless::present_count(), presents);
  setrgbpalette(5, 60, 0, 0);
  // Palette levels run from 0 to 63 and are scaled to 0 to 255 rounding down: 60 * 255 / 63 gives
  // 242.
  EXPECT_EQ(headless::pixel_rgb(5, 5), static_cast<uint32_t>(60 * 255 / 63) << 16);
}

TEST_F(Graphics, APaletteWriteIsShownOnlyWhenItRecoloursSomethingOnTheScreen) {
  // The screen holds colour 0 everywhere, colour 9 in one pixel, and the
  // border in colour 3.
  putpixel(639, 479, 9);
  video_set_overscan(3);
  struct Case {
    int colour;
    bool shown;
  };
  // Colour 9 sits in the very last pixel, so a search that stopped early would miss it. Colour 3
  // is found in the border alone, and 5 and 15 are nowhere on the screen.
  const Case cases[] = {{5, false}, {9, true}, {0, true}, {3, true}, {15, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    const uint64_t presents = headless::present_count();
    setrgbpalette(c.colour, 1, 2, 3);
    EXPECT_EQ(framebuffer().palette[c.colour].b, 3) << "the entry changes either way";
    EXPECT_EQ(headless::present_count() > presents, c.shown);
  }
}

TEST_F(Graphics, DrawingMovesTheRevisionOnlyWhenPixelsChange) {
  const uint64_t before = framebuffer().revision;
  setfillstyle(SOLID_FILL, 0);
  bar(0, 0, 10, 10);  // already black
  EXPECT_EQ(framebuffer().revision, before);
  putpixel(1, 1, 3);
  EXPECT_GT(framebuffer().revision, before);
}

// The four ratios take effect only when size is USER_CHAR_SIZE; entries with a fixed size carry 1s
// that go unused.
struct StyleCase {
  int font, size;
  int multx, divx, multy, divy;
};

// Left and top justification make the point given to outtextxy the upper left corner of the text
// cell, which the ink checks rely on.
void apply(const StyleCase& s) {
  settextstyle(s.font, HORIZ_DIR, s.size);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  if (s.size == USER_CHAR_SIZE) setusercharsize(s.multx, s.divx, s.multy, s.divy);
}

// Several entries scale width and height by different ratios, such as 45/100 across and 1/2 down,
// so a mix-up of the two directions would show.
const StyleCase kStyles[] = {
    {SMALL_FONT, 0, 1, 1, 1, 1},      {SMALL_FONT, 0, 14, 10, 14, 10},
    {TRIPLEX_FONT, 0, 45, 100, 1, 2}, {TRIPLEX_FONT, 0, 57, 100, 1, 2},
    {DEFAULT_FONT, 1, 1, 1, 1, 1},    {TRIPLEX_FONT, 0, 1, 1, 1, 1},
    {SMALL_FONT, 0, 98, 100, 11, 10}, {DEFAULT_FONT, 2, 1, 1, 1, 1},
    {SMALL_FONT, 0, 1, 1, 15, 10},    {TRIPLEX_FONT, 4, 1, 1, 1, 1},
};

TEST_F(Graphics, TextHeightIsThatOfHForEveryString) {
  for (const StyleCase& s : kStyles) {
    apply(s);
    const int h = textheight("H");
    EXPECT_GT(h, 0);
    // The empty string is included: height comes from font and size, not from the characters.
    for (const char* text : {"", "x", "gjpqy", "Hello, world", "|"}) EXPECT_EQ(textheight(text), h);
  }
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  EXPECT_EQ(textheight("H"), 8);
  EXPECT_EQ(textwidth("abc"), 24);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
  EXPECT_EQ(textheight("H"), 16);
  EXPECT_EQ(textwidth("abc"), 48);
}

TEST_F(Graphics, TextWidthIsTheSumOfTheCharacters) {
  for (const StyleCase& s : kStyles) {
    apply(s);
    const char* text = "Look word, Help line!";
    int sum = 0;
    for (const char* p = text; *p; ++p) sum += textwidth(std::string(1, *p).c_str());
    // Equality is exact, so rounding has to happen per character. Rounding the whole string once
    // could differ at ratios such as 45/100.
    EXPECT_EQ(textwidth(text), sum);
  }
}

// Every style draws "H" with its top row at y (TOP_TEXT), the small font a
// row lower so that text framed from y keeps clear of the frame, and exactly
// textheight rows high; drawn text stays inside textwidth.
TEST_F(Graphics, TopJustifiedTextFillsItsCell) {
  setcolor(15);
  for (const StyleCase& s : kStyles) {
    // Ink left by the previous style would otherwise widen the bounding box.
    cleardevice();
    apply(s);
    outtextxy(100, 100, "H");
    const Box b = ink_box();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.top, s.font == SMALL_FONT ? 101 : 100) << s.font << " " << s.multy << "/" << s.divy;
    // The bitmap "H" lights 7 of its 8 rows, so at size 2 it covers 14 rows of a 16-row cell. A
    // stroked "H" fills the full text height.
    EXPECT_EQ(b.bottom - b.top + 1, s.font == DEFAULT_FONT ? 7 * s.size : textheight("H"))
        << s.font << " " << s.multy << "/" << s.divy;
    EXPECT_GE(b.left, 100);
    // The cell's last column is 99 + textwidth, so this limit allows one column beyond it.
    EXPECT_LE(b.right, 100 + textwidth("H")) << s.font << " " << s.multx << "/" << s.divx;
  }
}

TEST_F(Graphics, StrokedFontsScaleWithUserCharSize) {
  for (int font : {SMALL_FONT, TRIPLEX_FONT}) {
    settextstyle(font, HORIZ_DIR, USER_CHAR_SIZE);
    setusercharsize(1, 1, 1, 1);
    const int h1 = textheight("H"), w1 = textwidth("MWMWMWMW");
    const double cap = font == SMALL_FONT ? SMALL_FONT_CAP_PIXELS : TRIPLEX_FONT_CAP_PIXELS;
    EXPECT_NEAR(h1, cap, 0.5);
    setusercharsize(2, 1, 3, 1);
    // A letter of cap rows has cap - 1 steps between its first and last row. Scaling multiplies
    // the steps and the first row is added back: 10 rows tripled give 9 * 3 + 1 = 28.
    EXPECT_NEAR(textheight("H"), 3 * (cap - 1) + 1, 0.5);
    // Widths are rounded per character, so the eight letters are allowed one pixel each.
    EXPECT_NEAR(textwidth("MWMWMWMW"), 2 * w1, 8);
    setusercharsize(1, 2, 1, 2);
    EXPECT_NEAR(textheight("H"), (h1 - 1) / 2.0 + 1, 0.5);
    EXPECT_NEAR(textwidth("MWMWMWMW"), w1 / 2.0, 8);
    // A refused size leaves the last one in force.
    setusercharsize(0, 1, 1, 0);
    // The divisor 2 is from the 1/2 call; had the refused call taken effect, it would be 1.
    EXPECT_EQ(current_text_settings().divx, 2);
  }
}

TEST_F(Graphics, JustificationPlacesTheCell) {
  setcolor(15);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, USER_CHAR_SIZE);
  setusercharsize(1, 1, 1, 1);
  const int h = textheight("H"), w = textwidth("HH");
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  outtextxy(300, 200, "HH");
  Box b = ink_box();
  // h / 2 rounds down, so the cell starts at 200 - h / 2 and its last row is h - 1 further on.
  EXPECT_EQ(b.top, 200 - h / 2);
  EXPECT_EQ(b.bottom, 200 - h / 2 + h - 1);
  EXPECT_GE(b.left, 300 - w / 2);
  EXPECT_LT(b.right, 300 - w / 2 + w);
  cleardevice();
  settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
  outtextxy(300, 200, "HH");
  b = ink_box();
  // Bottom justification puts the last row on y itself, whereas right justification keeps the ink
  // to the left of x.
  EXPECT_EQ(b.bottom, 200);
  EXPECT_LT(b.right, 300);
  EXPECT_GE(b.left, 300 - w);
}

TEST_F(Graphics, TextIsClippedAndLeavesThePositionAlone) {
  setcolor(15);
  setviewport(100, 100, 139, 139, 1);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
  moveto(3, 4);
  // Eight full blocks of 16 by 16 start at screen (92, 92). Clipping cuts the left, top and right,
  // but the text ends by itself at row 92 + 15 = 107.
  outtextxy(-8, -8, "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB");
  EXPECT_EQ(getx(), 3);
  EXPECT_EQ(gety(), 4);
  const Box b = ink_box();
  EXPECT_EQ(b.left, 100);
  EXPECT_EQ(b.top, 100);
  EXPECT_EQ(b.right, 139);
  EXPECT_EQ(b.bottom, 107);
}

TEST_F(Graphics, StrokedFontsSkipCharactersTheyLack) {
  setcolor(15);
  settextstyle(SMALL_FONT, HORIZ_DIR, USER_CHAR_SIZE);
  setusercharsize(1, 1, 1, 1);
  // A missing character is measured as wide as "?" but draws nothing, as the empty ink box below
  // shows.
  EXPECT_EQ(textwidth("\x81"), textwidth("?"));
  outtextxy(10, 10, "\x81\xB3\x01");
  EXPECT_TRUE(ink_box().empty());
}

TEST_F(Graphics, StrokesUseTheColourNotTheLineStyle) {
  setcolor(10);
  // This pattern lights one pixel in 16, so text strokes that followed it would be full of gaps.
  setlinestyle(USERBIT_LINE, 0x0001, NORM_WIDTH);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, USER_CHAR_SIZE);
  setusercharsize(1, 1, 1, 1);
  outtextxy(10, 10, "l");
  // The upright of "l" is unbroken.
  const Box b = ink_box();
  int gaps = 0;
  // Adds 1 for each row of the letter that holds no pixel in the text colour.
  for (int y = b.top; y <= b.bottom; ++y) gaps += count_colour(b.left, y, b.right, y, 10) == 0;
  EXPECT_EQ(gaps, 0);
}

TEST(Fonts, BitmapFontsFollowCodePage437) {
  // A full block, a horizontal box line, and accented letters unlike their base.
  for (int row = 0; row < 16; ++row) EXPECT_EQ(font_vga16[0xDB * 16 + row], 0xFF);
  int full_rows = 0;
  for (int row = 0; row < 16; ++row) full_rows += font_vga16[0xC4 * 16 + row] == 0xFF;
  EXPECT_EQ(full_rows, 1);
  EXPECT_NE(0, std::memcmp(&font_vga16[0x82 * 16], &font_vga16['e' * 16], 16));
  EXPECT_NE(0, std::memcmp(&font_vga8[0x81 * 8], &font_vga8['u' * 8], 8));
  int lit = 0;
  for (int row = 0; row < 8; ++row) lit += font_vga8['H' * 8 + row] != 0;
  // TopJustifiedTextFillsItsCell counts on these seven rows when it expects 7 * size.
  EXPECT_EQ(lit, 7);
  for (int row = 0; row < 8; ++row) EXPECT_EQ(font_vga8[' ' * 8 + row], 0);
}

// Bars, straight lines and image blocks are drawn a row at a time; here they
// are held against the same drawing done pixel by pixel, over random
// viewports, clipping, coordinates partly or wholly off the screen, line
// patterns and put operations. A drawing that sets no pixel to a new colour
// must not count as a change of the picture.

struct Expected {
  // One colour number per byte, row after row. It has no initial value; SetUp of GraphicsRows
  // copies the screen in before use.
  uint8_t px[SCREEN_W * SCREEN_H];
  int left = 0, top = 0, right = SCREEN_W - 1, bottom = SCREEN_H - 1;  // clip
  int ox = 0, oy = 0;                                                  // viewport origin
  // Takes screen coordinates and drops what lies outside the clip edges, which are inclusive. The
  // clip is the sole guard on the array index, so it must stay within the screen.
  void plot(int x, int y, int colour) {
    if (x < left || x > right || y < top || y > bottom) return;
    px[y * SCREEN_W + x] = static_cast<uint8_t>(colour & 15);
  }
  // Reads regardless of the clip and gives 0 off the screen, which is what getimage is expected to
  // store there.
  uint8_t at(int x, int y) const {
    if (x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H) return 0;
    return px[y * SCREEN_W + x];
  }
};

// Screen coordinates, the pattern from the first end, bit 15 first.
void line_by_pixel(Expected& e, int x1, int y1, int x2, int y2, int colour, unsigned pattern) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy, x = x1, y = y1;
  for (unsigned k = 0;; ++k) {
    // k also counts pixels that plot drops, so clipping the start of a line does not shift the
    // pattern on the visible rest.
    if (pattern & (0x8000u >> (k & 15))) e.plot(x, y, colour);
    // Tested after plotting, so the far end is included and a line of one point is drawn once.
    if (x == x2 && y == y2) break;
    // Both tests below use the error from before this step. For (3, 4) to (9, 7), dx is 6, dy is
    // -3 and err starts at 3: e2 = 6 moves both x and y, then e2 = 12 moves x alone, and so on in
    // turn.
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

// The graphics library started as for every test here, and the picture it
// starts with kept as what each row is expected to hold.
class GraphicsRows : public Graphics {
 protected:
  void SetUp() override {
    Graphics::SetUp();
    // An ASSERT in the base SetUp returns from that function only, so the failure has to be
    // checked here before the screen is read.
    if (HasFatalFailure()) return;
    std::memcpy(expected.px, framebuffer().pixels, sizeof expected.px);
  }

  // The range goes well past the screen on all sides, and the viewport origin is added on top, so
  // shapes fall partly or wholly outside.
  int coordinate() { return std::uniform_int_distribution<int>(-200, 860)(rng); }
  int small(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  void random_viewport() {
    int l = small(SCREEN_W), r = small(SCREEN_W), t = small(SCREEN_H), b = small(SCREEN_H);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    // Clipping is on for three values out of four.
    const int clip = small(4) != 0;
    setviewport(l, t, r, b, clip);
    expected.ox = l;
    expected.oy = t;
    // Without clipping the origin still moves but the limits become the whole screen, which keeps
    // plot inside its array.
    expected.left = clip ? l : 0;
    expected.top = clip ? t : 0;
    expected.right = clip ? r : SCREEN_W - 1;
    expected.bottom = clip ? b : SCREEN_H - 1;
  }

  // Compares the whole screen and whether the picture was marked changed.
  void check(uint64_t revision_before, const char* what, int round) {
    const uint8_t* now = framebuffer().pixels;
    const bool differs = std::memcmp(now, before, sizeof before) != 0;
    for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) {
      // A failure here returns from check only, so each caller asks HasFatalFailure afterwards and
      // stops.
      ASSERT_EQ(now[i], expected.px[i]) << what << ", round " << round << ", pixel ("
                                        << i % SCREEN_W << ", " << i / SCREEN_W << ")";
    }
    // The revision must move when at least one pixel differs from the remembered screen, and stay
    // put otherwise.
    EXPECT_EQ(framebuffer().revision != revision_before, differs)
        << what << ", round " << round << ": a change is shown, and only a change";
  }

  // Has to be called just before the drawing under test, together with reading the revision,
  // because check compares against both.
  void remember() { std::memcpy(before, framebuffer().pixels, sizeof before); }

  // The fixed seed repeats the same rounds on each run, so a reported round number can be
  // reproduced.
  std::mt19937 rng{20260322};
  // Carries over from round to round, as the screen does; after one mismatch the later rounds
  // would fail as well.
  Expected expected;
  uint8_t before[SCREEN_W * SCREEN_H];
};

TEST_F(GraphicsRows, BarsMatchFillingPixelByPixel) {
  for (int round = 0; round < 300; ++round) {
    random_viewport();
    const int colour = small(16), x1 = coordinate(), y1 = coordinate();
    const int x2 = coordinate(), y2 = coordinate();
    const bool empty = small(5) == 0;
    setfillstyle(empty ? EMPTY_FILL : SOLID_FILL, colour);
    remember();
    const uint64_t revision = framebuffer().revision;
    bar(x1, y1, x2, y2);
    // The two corners may come in either order, so the model sorts them; both edges belong to the
    // bar.
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
      for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
        expected.plot(x + expected.ox, y + expected.oy, empty ? 0 : colour);
    check(revision, "bar", round);
    if (HasFatalFailure()) return;
    // The same bar again changes nothing.
    remember();
    const uint64_t again = framebuffer().revision;
    // The model is not drawn again: it already holds this bar, so check now demands an unchanged
    // revision.
    bar(x1, y1, x2, y2);
    check(again, "the same bar again", round);
    if (HasFatalFailure()) return;
  }
}

TEST_F(GraphicsRows, StraightAndSlantedLinesMatchTheStepByStepLine) {
  const unsigned patterns[] = {0xFFFF, 0x5555, 0xCCCC, 0xFC78, 0x8001, 0x0000};
  for (int round = 0; round < 600; ++round) {
    random_viewport();
    int x1 = coordinate(), y1 = coordinate(), x2 = coordinate(), y2 = coordinate();
    // Three rounds in four are horizontal, vertical or a single point; the rest keep four random
    // coordinates and are mostly slanted.
    switch (round % 4) {
      case 0: y2 = y1; break;           // across
      case 1: x2 = x1; break;           // down
      case 2: x2 = x1, y2 = y1; break;  // one point
      default: break;
    }
    const unsigned pattern = patterns[small(6)];
    const bool thick = small(5) == 0;
    setlinestyle(USERBIT_LINE, pattern, thick ? THICK_WIDTH : NORM_WIDTH);
    const int colour = small(16);
    setcolor(colour);
    remember();
    const uint64_t revision = framebuffer().revision;
    line(x1, y1, x2, y2);
    const int sx1 = x1 + expected.ox, sy1 = y1 + expected.oy;
    const int sx2 = x2 + expected.ox, sy2 = y2 + expected.oy;
    if (thick) {
      // A line as tall as it is wide counts as not steep, and so does a single point; both are
      // thickened up and down.
      const bool steep = std::abs(sy2 - sy1) > std::abs(sx2 - sx1);
      // A thick line is three parallel lines, each starting the pattern afresh at its own first
      // end.
      for (int d = -1; d <= 1; ++d) {
        const int dx = steep ? d : 0, dy = steep ? 0 : d;
        line_by_pixel(expected, sx1 + dx, sy1 + dy, sx2 + dx, sy2 + dy, colour, pattern);
      }
    } else {
      line_by_pixel(expected, sx1, sy1, sx2, sy2, colour, pattern);
    }
    check(revision, "line", round);
    if (HasFatalFailure()) return;
  }
}

TEST_F(GraphicsRows, ImageBlocksMatchThePlanarLayoutPixelByPixel) {
  // A screen of every colour to take blocks from.
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i)
    framebuffer().pixels[i] = static_cast<uint8_t>(small(16));
  // The pixels were written directly, past the drawing calls, so the change has to be announced by
  // hand.
  framebuffer_touch();
  std::memcpy(expected.px, framebuffer().pixels, sizeof expected.px);
  const int ops[] = {COPY_PUT, XOR_PUT, OR_PUT, AND_PUT, NOT_PUT};
  for (int round = 0; round < 200; ++round) {
    random_viewport();
    const int l = coordinate(), t = coordinate();
    const int w = 1 + small(200), h = 1 + small(120);
    std::vector<uint8_t> block(imagesize(l, t, l + w - 1, t + h - 1));
    getimage(l, t, l + w - 1, t + h - 1, block.data());
    ASSERT_EQ(block[0] | block[1] << 8, w - 1);
    ASSERT_EQ(block[2] | block[3] << 8, h - 1);
    // Bytes in one plane of one row, rounded up: 9 pixels take 2.
    const int bpp = (w + 7) / 8;
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) {
        const uint8_t want = expected.at(l + expected.ox + col, t + expected.oy + row);
        int got = 0;
        for (int k = 0; k < 4; ++k) {
          // Each row holds its four planes one after another. With w = 9, row 1, plane 2 and
          // column 8 are at 4 + (4 + 2) * 2 + 1 = 17.
          const uint8_t byte = block[4 + (row * 4 + k) * bpp + col / 8];
          // Plane 0 carries the bit worth 8 and plane 3 the bit worth 1; the leftmost pixel is the
          // top bit of its byte.
          if (byte & (0x80 >> (col & 7))) got |= 8 >> k;
        }
        ASSERT_EQ(got, want) << "getimage round " << round << " at " << col << ", " << row;
      }
      // Bits past the block's width are 0 in every plane.
      for (int k = 0; k < 4 && w % 8; ++k)
        ASSERT_EQ(block[4 + (row * 4 + k) * bpp + bpp - 1] & (0xFF >> (w % 8)), 0);
    }
    ASSERT_EQ(block[block.size() - 2] | block[block.size() - 1], 0);

    const int op = ops[small(5)];
    const int px = coordinate(), py = coordinate();
    remember();
    const uint64_t revision = framebuffer().revision;
    putimage(px, py, block.data(), op);
    // The block may land on the area it was taken from. Reading from this copy keeps the model
    // from picking up pixels that plot has already changed.
    Expected source = expected;
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) {
        const int x = px + expected.ox + col, y = py + expected.oy + row;
        const int c = source.at(l + expected.ox + col, t + expected.oy + row);
        const int old = source.at(x, y);
        int value = c;
        if (op == XOR_PUT) value = old ^ c;
        if (op == OR_PUT) value = old | c;
        if (op == AND_PUT) value = old & c;
        // The mask keeps the inverted colour within four bits, so 5 becomes 10.
        if (op == NOT_PUT) value = ~c & 15;
        expected.plot(x, y, value);
      }
    }
    check(revision, "putimage", round);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
