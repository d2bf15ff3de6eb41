/*
 * Draws buttons, panels and text areas on the headless screen, switches, highlights and scrolls
 * them, and checks pixels, palette, viewport, pointer and the states kept in win_table. Drawing
 * calls take a window record, often a copy, while state changes go to the table by slot number, so
 * the tests tell the two apart. Palette entry 5 carries the glow of a button being switched, and
 * the headless clock and present count show how long that took and how many pictures it needed.
 * The fixture leaves the pointer visible, so a call that hides it can be noticed.
 */
#include "ui/window_render.h"

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "platform/mouse_driver.h"
#include "platform/platform.h"
#include "support/test_env.h"
#include "ui/draw.h"
#include "ui/mouse.h"
#include "ui/ui_screen.h"
#include "ui/window_table.h"

namespace {

// The headless machine's own members, to build a variant of it.
const Backend& headless_backend_copy() {
  // Copied on the first call only; later calls return that same copy, whatever backend is in use
  // by then.
  static const Backend original = platform_backend();
  return original;
}

class WindowRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    open_program_screen();
    // Called for its effect alone: the copy is taken while the headless machine is in use, before
    // a test puts a variant in its place.
    headless_backend_copy();
    mouse_reset();
    mouse_driver_show();
  }
  void fill_screen(int colour) {
    full_screen_viewport();
    setfillstyle(SOLID_FILL, colour);
    bar(0, 0, 639, 479);
  }
  static Rgb63 palette5() { return framebuffer().palette[5]; }
  TestDir dir{false};
};

constexpr int SPEAKER = SLOT_SPEAKER_BUTTON;

// The SPEAKER button's caption area, inside its interior.
int caption_pixels(uint8_t colour) {
  // Three pixels in from each side keep the button's frame out of the count.
  const WindowRec& b = win_table[SPEAKER];
  return count_colour(b.x + 3, b.y + 3, b.x + b.width - 3, b.y + b.height - 3, colour);
}

TEST_F(WindowRenderTest, ButtonGlowsUpToRedAndDiesDownSlowlyEnoughToSee) {
  draw_button(win_table[SPEAKER], 0);
  ASSERT_EQ(caption_pixels(4), 0);

  const uint64_t start = headless::now_ms();
  const uint64_t presents = headless::present_count();
  set_button_state(SPEAKER, 1);
  EXPECT_EQ(win_table[SPEAKER].state, 1);
  EXPECT_EQ(palette5().r, 60);
  EXPECT_EQ(palette5().g, 0);
  EXPECT_EQ(palette5().b, 0);
  EXPECT_GT(caption_pixels(4), 20);
  EXPECT_EQ(getcolor(), 4);
  // Sixteen steps, each one shown and held.
  EXPECT_GE(headless::now_ms() - start, 16u * 10u);
  EXPECT_GE(headless::present_count() - presents, 16u);

  set_button_state(SPEAKER, 0);
  EXPECT_EQ(win_table[SPEAKER].state, 0);
  // The way down ends at 3, not at 0, so the entry is left almost dark.
  EXPECT_EQ(palette5().r, 3);
  EXPECT_EQ(caption_pixels(4), 0);
  EXPECT_EQ(getcolor(), 0);
  // The pointer stays hidden after a switch; set_button_state does not show it again.
  EXPECT_FALSE(mouse_driver_visible());
}

// A display slower than the glow's steps: every picture shown takes 25 ms.
void slow_present() {
  const uint64_t before = headless::present_count();
  headless_backend_copy().present();
  // Time passes only if the call really counted as a picture shown, so a present that shows
  // nothing costs nothing.
  if (headless::present_count() != before) headless::advance_ms(25);
}

TEST_F(WindowRenderTest, ButtonGlowTakesItsTimeNotItsStepsOnASlowDisplay) {
  // Static, so the address given to platform_use_backend stays valid after the test body has
  // ended.
  static Backend slow = headless_backend_copy();
  slow.present = slow_present;
  platform_use_backend(&slow);
  draw_button(win_table[SPEAKER], 0);
  const uint64_t start = headless::now_ms();
  const uint64_t presents = headless::present_count();
  set_button_state(SPEAKER, 1);
  const uint64_t took = headless::now_ms() - start;
  EXPECT_GE(took, 16u * 10u);
  // A refresh begun just before the 160 ms are over may still run its full 25 ms, which allows 185
  // ms in all.
  EXPECT_LE(took, 16u * 10u + 25u) << "sixteen refreshes would take 400 ms";
  EXPECT_LT(headless::present_count() - presents, 16u) << "steps are skipped";
  EXPECT_EQ(palette5().r, 60) << "the last step is always written";
  EXPECT_GT(caption_pixels(4), 20);

  set_button_state(SPEAKER, 0);
  EXPECT_EQ(palette5().r, 3);
  EXPECT_LE(headless::now_ms() - start, 2 * (16u * 10u + 25u));
}

TEST_F(WindowRenderTest, ButtonAlreadyInTheAskedStateIsLeftAlone) {
  struct Case {
    int16_t state, on;
  };
  // Values other than 0 and 1 never switch a button either.
  const Case cases[] = {{1, 1}, {0, 0}, {1, 2}, {0, 2}, {1, -1}, {0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " on " << c.on);
    draw_button(win_table[SPEAKER], 0);
    // The state is forced after an unlit drawing, so with state 1 the table and the picture
    // disagree and a redraw would be seen.
    win_table[SPEAKER].state = c.state;
    // A marker no glow should touch: it gives away a fade even where the redrawn button would look
    // the same as before.
    setrgbpalette(5, 1, 2, 3);
    const auto before = screen_rect(0, 0, 639, 479);
    set_button_state(SPEAKER, c.on);
    EXPECT_EQ(win_table[SPEAKER].state, c.state);
    EXPECT_EQ(palette5().r, 1);
    EXPECT_EQ(palette5().g, 2);
    EXPECT_EQ(palette5().b, 3);
    EXPECT_EQ(screen_rect(0, 0, 639, 479), before);
  }
}

TEST_F(WindowRenderTest, SwitchingOtherKindsDoesNothingNotEvenHidingThePointer) {
  for (int16_t slot : {1, 2, 14, 25}) {
    SCOPED_TRACE(slot);
    const auto before = screen_rect(0, 0, 639, 479);
    set_button_state(slot, 1);
    set_button_state_quick(win_table[slot], slot, 1);
    // A real switch leaves the pointer hidden, so a visible one shows that the call gave up before
    // that step.
    EXPECT_TRUE(mouse_driver_visible());
    EXPECT_EQ(win_table[slot].state, 0);
    EXPECT_EQ(screen_rect(0, 0, 639, 479), before);
  }
}

TEST_F(WindowRenderTest, QuickSwitchTakesTheStateFromTheCopyAndLeavesTheGlowAlone) {
  draw_button(win_table[SPEAKER], 0);
  setrgbpalette(5, 1, 2, 3);
  set_button_state_quick(win_table[SPEAKER], SPEAKER, 1);
  EXPECT_EQ(win_table[SPEAKER].state, 1);
  EXPECT_GT(caption_pixels(4), 20);
  EXPECT_EQ(palette5().r, 1);
  // Unlike set_button_state, the quick switch neither fades palette entry 5 nor leaves the pointer
  // hidden.
  EXPECT_TRUE(mouse_driver_visible());

  // The table says on, but the copy says off: switching on again redraws.
  WindowRec stale = win_table[SPEAKER];
  stale.state = 0;
  // Drawn unlit again, so that the red counted next can only come from the call with the stale
  // copy.
  draw_button(win_table[SPEAKER], 0);
  set_button_state_quick(stale, SPEAKER, 1);
  EXPECT_GT(caption_pixels(4), 20);

  set_button_state_quick(win_table[SPEAKER], SPEAKER, 0);
  EXPECT_EQ(win_table[SPEAKER].state, 0);
  EXPECT_EQ(caption_pixels(4), 0);
}

TEST_F(WindowRenderTest, ButtonFaceIsHatchedDarkGreyExceptColumnZeroOfEvenRows) {
  fill_screen(14);
  WindowRec b = win_table[SPEAKER];
  // Without a caption no letters cover the hatching, and every pixel of the face can be checked.
  b.caption[0] = '\0';
  draw_button(b, 0);
  const int left = b.x + 3, top = b.y + 3;
  const int right = b.x + b.width - 3, bottom = b.y + b.height - 3;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const int row = y - top, col = x - left;
      // Row 0 holds the highlight along the top, and the white corner of
      // the innermost shadow octagon touches its first pixel.
      if (row == 0) continue;
      // The yellow ground shows through at column 0 of even rows: row 2 column 0 is 14, row 3
      // column 0 is 3.
      const uint8_t want = (col == 0 && row % 2 == 0) ? 14 : 3;
      ASSERT_EQ(headless::pixel(x, y), want) << "row " << row << " column " << col;
    }
  // The top highlight: white dot, grey line, light grey end.
  EXPECT_EQ(headless::pixel(left + 1, top), 15);
  EXPECT_EQ(headless::pixel(left + 2, top), 8);
  // The interior's right edge is left + b.width - 6, so this is the pixel just before it.
  EXPECT_EQ(headless::pixel(left + b.width - 7, top), 7);
  EXPECT_EQ(getcolor(), 0);
  EXPECT_EQ(current_line_settings().style, SOLID_LINE);
  const ViewportInfo v = current_viewport();
  EXPECT_EQ(v.left, left);
  EXPECT_EQ(v.bottom, bottom);
}

TEST_F(WindowRenderTest, HotKeyTabOnlyWhenThereIsALabel) {
  WindowRec b = win_table[SPEAKER];
  const int r = b.x + b.width;
  // The bevelled shadow reaches two pixels past the right edge; beyond it is
  // the tab's place.
  fill_screen(14);
  b.hotkey_label[0] = '\0';
  draw_button(b, 0);
  // Columns r + 3 to r + 50 are 48, and rows b.y to b.y + b.height are one more than the height,
  // all still yellow.
  EXPECT_EQ(count_colour(r + 3, b.y, r + 50, b.y + b.height, 14), 48 * (b.height + 1));

  fill_screen(14);
  draw_button(win_table[SPEAKER], 0);
  EXPECT_GT(count_colour(r + 5, b.y + 7, r + 24, b.y + 21, 0), 8);
  // The tab's inset frame: light grey along its bottom up to the black left edge.
  EXPECT_EQ(count_colour(r + 5, b.y + 22, r + 25, b.y + 22, 7), 21);
  EXPECT_EQ(count_colour(r + 4, b.y + 6, r + 4, b.y + 22, 0), 17);
}

TEST_F(WindowRenderTest, TextAreaGetsInsetFrameClearedInsideAndItsStateReset) {
  fill_screen(8);
  // Highlighted first, so that there is a state of 1 and a white frame for draw_window to undo.
  highlight_window(SLOT_CONVERSATION, 1);
  ASSERT_EQ(win_table[SLOT_CONVERSATION].state, 1);
  const WindowRec w = win_table[SLOT_CONVERSATION];
  EXPECT_EQ(count_colour(w.x, w.y, w.x + w.width, w.y, 15), w.width + 1);

  draw_window(w, 1, 1);
  // The copy passed in still says 1; the reset goes to the table's entry through the slot number.
  EXPECT_EQ(win_table[SLOT_CONVERSATION].state, 0);
  const int m = w.margin;
  const int l = w.x + m, t = w.y + m, r = w.x + w.width - m, b = w.y + w.height - m;
  EXPECT_EQ(count_colour(l, t, r, b, 0), (r - l + 1) * (b - t + 1));
  // The band between frame and text viewport keeps what was there.
  EXPECT_EQ(headless::pixel(w.x + 2, w.y + 50), 8);
  EXPECT_EQ(headless::pixel(w.x + w.width, w.y + w.height), 7);
  EXPECT_EQ(getcolor(), 8);
  const ViewportInfo v = current_viewport();
  EXPECT_EQ(v.left, l);
  EXPECT_EQ(v.top, t);
  EXPECT_EQ(v.right, r);
  EXPECT_EQ(v.bottom, b);
  EXPECT_EQ(line_height, 16);

  // The shadow argument means nothing to a text area.
  const auto with_shadow = screen_rect(0, 0, 639, 479);
  draw_window(w, 1, 0);
  EXPECT_EQ(screen_rect(0, 0, 639, 479), with_shadow);
}

TEST_F(WindowRenderTest, ButtonsAndHotSpotsAreNotDrawnAsWindows) {
  WindowRec spot{};
  spot.kind = KIND_HOTSPOT;
  spot.x = 100;
  spot.y = 100;
  spot.width = 50;
  spot.height = 20;
  const auto before = screen_rect(0, 0, 639, 479);
  draw_window(win_table[SPEAKER], SPEAKER, 1);
  draw_window(spot, 21, 1);
  EXPECT_EQ(screen_rect(0, 0, 639, 479), before);
}

TEST_F(WindowRenderTest, PanelOutlinesFollowTheCurrentLineStyleAndShadowOffsets) {
  struct Case {
    int style;
    int16_t shadow;
    int top_outline;  // frame-colour pixels along the top edge, corners left out
    int offset;       // how far right the shadow lies; 0 for none
  };
  const WindowRec p = win_table[SLOT_TITLE_BAR];
  const int r = p.x + p.width, b = p.y + p.height;
  const Case cases[] = {
      {SOLID_LINE, 1, p.width - 1, 4},
      {USERBIT_LINE, 2, p.width / 2, 2},
      {SOLID_LINE, 0, p.width - 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shadow);
    fill_screen(14);
    // Set before the drawing because the panel's outline uses whatever line style is in force.
    setlinestyle(c.style, 0x5555, NORM_WIDTH);
    draw_window(p, 2, c.shadow);
    EXPECT_EQ(count_colour(p.x + 1, p.y, r - 1, p.y, p.frame_color), c.top_outline);
    // The count starts two pixels in, past the outline and the white highlight, which leaves
    // p.width - 3 columns and p.height - 3 rows.
    EXPECT_EQ(count_colour(p.x + 2, p.y + 2, r - 2, b - 2, p.fill_color),
              (p.width - 3) * (p.height - 3));
    EXPECT_EQ(headless::pixel(p.x + 1, p.y + 1), 15);
    if (c.offset > 0) {
      EXPECT_EQ(headless::pixel(r + c.offset, b + 4), 0);
      // Two pixels on, the ground is back. With shadow 1 that means black at r + 4 and yellow at r
      // + 6; with shadow 2, black at r + 2 and yellow at r + 4.
      EXPECT_EQ(headless::pixel(r + c.offset + 2, b + 4), 14);
      EXPECT_EQ(headless::pixel(r + c.offset, b + 6), 14);
    } else {
      EXPECT_EQ(headless::pixel(r + 3, b + 3), 14);
    }
    const ViewportInfo v = current_viewport();
    EXPECT_EQ(v.left, p.x + 1);
    EXPECT_EQ(v.bottom, b - 1);
    EXPECT_EQ(getcolor(), p.frame_color);
  }
}

TEST_F(WindowRenderTest, HighlightDrawsWhiteFrameOrInsetAndIgnoresEmptySlots) {
  fill_screen(8);
  highlight_window(SLOT_INPUT, 1);
  const WindowRec w = win_table[SLOT_INPUT];
  EXPECT_EQ(win_table[SLOT_INPUT].state, 1);
  EXPECT_EQ(count_colour(w.x, w.y + w.height, w.x + w.width, w.y + w.height, 15), w.width + 1);
  EXPECT_TRUE(mouse_driver_visible());
  EXPECT_EQ(getcolor(), 15);

  highlight_window(SLOT_INPUT, 0);
  EXPECT_EQ(win_table[SLOT_INPUT].state, 0);
  // Counted from w.x + 1, since the black left edge of the inset frame takes the corner pixel.
  EXPECT_EQ(count_colour(w.x + 1, w.y + w.height, w.x + w.width, w.y + w.height, 7), w.width);
  EXPECT_EQ(headless::pixel(w.x, w.y + w.height), 0);
  EXPECT_EQ(getcolor(), 8);
  EXPECT_EQ(current_viewport().left, w.x + w.margin);

  // A viewport unlike that of a window, so it shows if the call for the empty slot changes it.
  setviewport(10, 10, 20, 20, 1);
  const auto before = screen_rect(0, 0, 639, 479);
  highlight_window(SLOT_FIRST_HOTSPOT + 4, 1);
  EXPECT_EQ(win_table[SLOT_FIRST_HOTSPOT + 4].state, 0);
  EXPECT_EQ(current_viewport().left, 10);
  EXPECT_EQ(screen_rect(0, 0, 639, 479), before);
}

TEST_F(WindowRenderTest, ScrollMovesTheTextViewportUpAndClearsTheStrip) {
  const WindowRec w = win_table[SLOT_CONVERSATION];
  const int l = w.x + w.margin, t = w.y + w.margin;
  const int r = w.x + w.width - w.margin, b = w.y + w.height - w.margin;
  fill_screen(8);
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x) putpixel(x, y, 1 + (x * 7 + y * 3) % 14);
  const auto before = screen_rect(l, t, r, b);
  const int cols = r - l + 1;

  scroll_window(w, 14);
  const auto after = screen_rect(l, t, r, b);
  for (int row = 0; row + t <= b; ++row) {
    for (int col = 0; col < cols; ++col) {
      // A row is filled from 14 rows below only while that source lies above row b. Row b itself
      // is not carried up, so the cleared strip is 15 rows high, from b - 14 to b.
      const uint8_t want = row + t < b - 14 ? before[(row + 14) * cols + col] : 0;
      ASSERT_EQ(after[row * cols + col], want) << "row " << row << " column " << col;
    }
  }
  // Outside the text viewport nothing moved.
  EXPECT_EQ(headless::pixel(l - 1, t), 8);
  EXPECT_EQ(headless::pixel(l, b + 1), 8);
  EXPECT_EQ(current_viewport().left, l);
  EXPECT_EQ(current_viewport().top, t);
  // The scroll leaves the window's fill colour as the drawing colour, so text drawn next needs its
  // own colour set first.
  EXPECT_EQ(getcolor(), w.fill_color);
}

}  // namespace
