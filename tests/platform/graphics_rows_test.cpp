// Bars, straight lines and image blocks are drawn a row at a time; here they
// are held against the same drawing done pixel by pixel, over random
// viewports, clipping, coordinates partly or wholly off the screen, line
// patterns and put operations. A drawing that sets no pixel to a new colour
// must not count as a change of the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "platform/framebuffer.h"

namespace {

// The reference picture. Its clip edges are inclusive and in screen coordinates, and callers add
// the viewport origin themselves before plotting. It holds no pointers, so a plain assignment
// copies the whole picture.
struct Expected {
  uint8_t px[SCREEN_W * SCREEN_H];
  int left = 0, top = 0, right = SCREEN_W - 1, bottom = SCREEN_H - 1;  // clip
  int ox = 0, oy = 0;                                                  // viewport origin
  void plot(int x, int y, int colour) {
    // This test is also what keeps the index in range, so the clip edges must never lie outside
    // the screen.
    if (x < left || x > right || y < top || y > bottom) return;
    px[y * SCREEN_W + x] = static_cast<uint8_t>(colour & 15);
  }
  // Reads ignore the clip and give 0 off the screen, which is what getimage is expected to deliver
  // there.
  uint8_t at(int x, int y) const {
    if (x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H) return 0;
    return px[y * SCREEN_W + x];
  }
};

// Screen coordinates, the pattern from the first end, bit 15 first.
void line_by_pixel(Expected& e, int x1, int y1, int x2, int y2, int colour, unsigned pattern) {
  // Bresenham with dy held negative. From (0,0) to (3,1), dx is 3, dy is -1 and err starts at 2,
  // which gives (0,0), (1,0), (2,1), (3,1).
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy, x = x1, y = y1;
  for (unsigned k = 0;; ++k) {
    // k counts unlit and clipped pixels too, so the pattern keeps its phase where a line enters
    // the clip area, and it repeats after 16 pixels.
    if (pattern & (0x8000u >> (k & 15))) e.plot(x, y, colour);
    // Tested after plotting, so both ends are drawn and a line of one point still sets its pixel.
    if (x == x2 && y == y2) break;
    // Both tests below must use the error from before either step; when both hold, the step is
    // diagonal.
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

// Keeps the real screen and the reference side by side. Each round draws on both and neither is
// cleared between rounds, so later drawings land on a picture that is already full.
class GraphicsRows : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::install();
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    std::memcpy(expected.px, framebuffer().pixels, sizeof expected.px);
  }

  // Reaches past the 640 by 480 screen on all four sides, so shapes lie inside, across or wholly
  // off it.
  int coordinate() { return std::uniform_int_distribution<int>(-200, 860)(rng); }
  // Gives 0 to n - 1, so n must be at least 1.
  int small(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  void random_viewport() {
    int l = small(SCREEN_W), r = small(SCREEN_W), t = small(SCREEN_H), b = small(SCREEN_H);
    // setviewport refuses a left edge beyond the right one; the reference would then no longer
    // match the viewport in force.
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const int clip = small(4) != 0;
    setviewport(l, t, r, b, clip);
    expected.ox = l;
    expected.oy = t;
    // Without clipping the origin still moves, but the limits become those of the screen.
    expected.left = clip ? l : 0;
    expected.top = clip ? t : 0;
    expected.right = clip ? r : SCREEN_W - 1;
    expected.bottom = clip ? b : SCREEN_H - 1;
  }

  // Compares the whole screen and whether the picture was marked changed.
  void check(uint64_t revision_before, const char* what, int round) {
    const uint8_t* now = framebuffer().pixels;
    // Judged from the real pixels before and after, so drawing over equal colours counts as no
    // change.
    const bool differs = std::memcmp(now, before, sizeof before) != 0;
    for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) {
      // A failed ASSERT leaves only this helper, which is why callers ask HasFatalFailure()
      // afterwards.
      ASSERT_EQ(now[i], expected.px[i]) << what << ", round " << round << ", pixel ("
                                        << i % SCREEN_W << ", " << i / SCREEN_W << ")";
    }
    EXPECT_EQ(framebuffer().revision != revision_before, differs)
        << what << ", round " << round << ": a change is shown, and only a change";
  }

  // Must run right before the drawing under test, together with the reading of the revision, or
  // check() compares the wrong span.
  void remember() { std::memcpy(before, framebuffer().pixels, sizeof before); }

  // The fixed seed repeats the same rounds on each run, so a round number in a failure message can
  // be found again.
  std::mt19937 rng{20260322};
  Expected expected;
  uint8_t before[SCREEN_W * SCREEN_H];
};

TEST_F(GraphicsRows, BarsMatchFillingPixelByPixel) {
  for (int round = 0; round < 300; ++round) {
    random_viewport();
    const int colour = small(16), x1 = coordinate(), y1 = coordinate();
    const int x2 = coordinate(), y2 = coordinate();
    const bool empty = small(5) == 0;
    // An empty fill paints colour 0 whatever colour is set, hence the 0 plotted in the reference
    // below.
    setfillstyle(empty ? EMPTY_FILL : SOLID_FILL, colour);
    remember();
    const uint64_t revision = framebuffer().revision;
    bar(x1, y1, x2, y2);
    // The corners come in any order, and both edges belong to the bar.
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
      for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
        expected.plot(x + expected.ox, y + expected.oy, empty ? 0 : colour);
    check(revision, "bar", round);
    if (HasFatalFailure()) return;
    // The same bar again changes nothing.
    remember();
    const uint64_t again = framebuffer().revision;
    bar(x1, y1, x2, y2);
    check(again, "the same bar again", round);
    if (HasFatalFailure()) return;
  }
}

TEST_F(GraphicsRows, StraightAndSlantedLinesMatchTheStepByStepLine) {
  // With 0x0000 no pixel is lit, so the revision must stay as it was.
  const unsigned patterns[] = {0xFFFF, 0x5555, 0xCCCC, 0xFC78, 0x8001, 0x0000};
  for (int round = 0; round < 600; ++round) {
    random_viewport();
    int x1 = coordinate(), y1 = coordinate(), x2 = coordinate(), y2 = coordinate();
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
    // line() takes viewport coordinates, the reference takes screen coordinates.
    const int sx1 = x1 + expected.ox, sy1 = y1 + expected.oy;
    const int sx2 = x2 + expected.ox, sy2 = y2 + expected.oy;
    if (thick) {
      // A thick line is three lines side by side, shifted across its main direction. An exact
      // diagonal or a single point is not steep, so it is shifted vertically.
      const bool steep = std::abs(sy2 - sy1) > std::abs(sx2 - sx1);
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
  framebuffer_touch();
  // The pixels were filled directly, not by a mirrored drawing, so the reference has to be copied
  // afresh.
  std::memcpy(expected.px, framebuffer().pixels, sizeof expected.px);
  const int ops[] = {COPY_PUT, XOR_PUT, OR_PUT, AND_PUT, NOT_PUT};
  for (int round = 0; round < 200; ++round) {
    random_viewport();
    const int l = coordinate(), t = coordinate();
    const int w = 1 + small(200), h = 1 + small(120);
    // Both corners belong to the block, so width w ends at l + w - 1.
    std::vector<uint8_t> block(imagesize(l, t, l + w - 1, t + h - 1));
    getimage(l, t, l + w - 1, t + h - 1, block.data());
    ASSERT_EQ(block[0] | block[1] << 8, w - 1);
    ASSERT_EQ(block[2] | block[3] << 8, h - 1);
    // Bytes in one row of one plane, rounded up: a width of 9 needs 2.
    const int bpp = (w + 7) / 8;
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) {
        const uint8_t want = expected.at(l + expected.ox + col, t + expected.oy + row);
        int got = 0;
        for (int k = 0; k < 4; ++k) {
          // After the 4 header bytes each row holds its four planes in turn, intensity first. For
          // w = 9, row 1, plane 2, column 8 the index is 4 + (1 * 4 + 2) * 2 + 1 = 17.
          const uint8_t byte = block[4 + (row * 4 + k) * bpp + col / 8];
          if (byte & (0x80 >> (col & 7))) got |= 8 >> k;
        }
        ASSERT_EQ(got, want) << "getimage round " << round << " at " << col << ", " << row;
      }
      // Bits past the block's width are 0 in every plane.
      for (int k = 0; k < 4 && w % 8; ++k)
        ASSERT_EQ(block[4 + (row * 4 + k) * bpp + bpp - 1] & (0xFF >> (w % 8)), 0);
    }
    // The block ends in two zero bytes, which imagesize counts.
    ASSERT_EQ(block[block.size() - 2] | block[block.size() - 1], 0);

    const int op = ops[small(5)];
    const int px = coordinate(), py = coordinate();
    remember();
    const uint64_t revision = framebuffer().revision;
    putimage(px, py, block.data(), op);
    // The block was taken before the put and may overlap its target, so its colours must come from
    // a copy that the plotting below does not alter.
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
        // The inversion stays within four bits: colour 5 becomes 10.
        if (op == NOT_PUT) value = ~c & 15;
        expected.plot(x, y, value);
      }
    }
    check(revision, "putimage", round);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
