// The presenter's decisions for whichever backend shows the picture: which
// palette and border changes someone could see, when a change is due, how
// long a step of a fade waits, what a picture that showed nothing leaves
// behind, and what to draw when little changed: only what changed, and the
// arrow's place only when the arrow moved, came or went, or was hidden.
#include "platform/backend/presenter.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/framebuffer.h"
#include "platform/mouse_driver.h"
#include "support/test_env.h"

namespace {

uint64_t clock_ms = 0;

std::vector<Area> plan(Presenter& p) {
  clock_ms += 100;
  presenter_begin(p);
  PresentedFrame frame;
  presenter_plan(p, &frame);
  presenter_end(p, true);
  return {frame.areas, frame.areas + frame.count};
}

bool covers(const Area& a, int x, int y) {
  return x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
}

TEST(Presenter, AChangeAwayFromAStillArrowDrawsOnlyTheChangeAndAMovedArrowItsPlaces) {
  TestDir dir(false);
  framebuffer_reset();
  mouse_driver_power_on();
  mouse_set_available(true);
  mouse_driver_show();
  ASSERT_TRUE(mouse_driver_visible());
  static Presenter p;
  p = Presenter{};
  p.now_ms = [] { return clock_ms; };
  p.scaling = Scaling::WHOLE;
  presenter_set_space(p, SCREEN_W, SCREEN_H);
  plan(p);  // the first picture is whole

  // The clock box's second, far from the arrow in the middle.
  framebuffer().pixels[310 * SCREEN_W + 550] = 14;
  framebuffer_touch();
  const std::vector<Area> clock = plan(p);
  ASSERT_FALSE(clock.empty());
  for (const Area& a : clock) {
    EXPECT_TRUE(covers(a, 550, 310) || a.y > 310 || a.y + a.h <= 310) << a.x << "," << a.y;
    EXPECT_FALSE(covers(a, SCREEN_W / 2 + 1, SCREEN_H / 2 + 1)) << "the arrow drawn again";
  }

  // Nothing changed: nothing to draw.
  EXPECT_TRUE(plan(p).empty());

  // The arrow moves: where it was and where it is are drawn.
  p.pointer_x = 100;
  p.pointer_y = 100;
  const std::vector<Area> moved = plan(p);
  bool old_place = false, new_place = false;
  for (const Area& a : moved) {
    old_place |= covers(a, SCREEN_W / 2 + 1, SCREEN_H / 2 + 1);
    new_place |= covers(a, 101, 101);
  }
  EXPECT_TRUE(old_place);
  EXPECT_TRUE(new_place);
}

constexpr int kRefresh = 16;
// A space the picture fills, and one whose height the sharp picture fills,
// leaving a border left and right only.
constexpr int kFilled[2] = {SCREEN_W, SCREEN_H};
constexpr int kLetterboxed[2] = {1366, 632};

// A presenter on the test's clock that has shown its first picture: colour 0
// everywhere but a patch of colour 5, the border in border_colour, no arrow.
Presenter& shown_presenter(const int (&space)[2], uint8_t border_colour = 0) {
  headless::install();
  static Presenter p;
  p = Presenter{};
  p.now_ms = [] { return clock_ms; };
  p.frame_ms = kRefresh;
  p.scaling = Scaling::SHARP;
  presenter_set_space(p, space[0], space[1]);
  Framebuffer& fb = framebuffer();
  for (int y = 100; y < 110; ++y)
    for (int x = 100; x < 110; ++x) fb.pixels[y * SCREEN_W + x] = 5;
  fb.border = border_colour;
  framebuffer_touch();
  clock_ms = 1000;
  plan(p);
  return p;
}

void paint_patch(uint8_t colour) {
  for (int y = 100; y < 110; ++y)
    for (int x = 100; x < 110; ++x) framebuffer().pixels[y * SCREEN_W + x] = colour;
  framebuffer_touch();
}

TEST(Presenter, APaletteOrBorderChangeIsShownOnlyWhereSomeoneCouldSeeIt) {
  const struct {
    const char* name;
    const int (&space)[2];
    uint8_t border_colour;  // before the change
    void (*change)(Presenter&);
    bool visible;
  } cases[] = {
      {"a colour the picture shows", kFilled, 0,
       [](Presenter&) {
         framebuffer().palette[5] = {63, 0, 0};
       },
       true},
      {"a colour nothing shows", kFilled, 0,
       [](Presenter&) {
         framebuffer().palette[9] = {63, 0, 0};
       },
       false},
      {"a colour only the space still shows", kFilled, 0,
       [](Presenter&) {
         paint_patch(0);
         framebuffer().palette[5] = {63, 0, 0};
       },
       true},
      {"a colour only the new picture shows", kFilled, 0,
       [](Presenter&) {
         paint_patch(9);
         framebuffer().palette[9] = {63, 0, 0};
       },
       true},
      {"the border's colour index, with a letterbox", kLetterboxed, 0,
       [](Presenter&) { framebuffer().border = 9; }, true},
      {"the border's colour index, without", kFilled, 0,
       [](Presenter&) { framebuffer().border = 9; }, false},
      {"the border's colour, with a letterbox", kLetterboxed, 9,
       [](Presenter&) {
         framebuffer().palette[9] = {0, 63, 0};
       },
       true},
      {"the border's colour, without", kFilled, 9,
       [](Presenter&) {
         framebuffer().palette[9] = {0, 63, 0};
       },
       false},
      {"a colour nothing shows, the space to be drawn anew", kFilled, 0,
       [](Presenter& p) {
         presenter_redraw_all(p);
         framebuffer().palette[9] = {63, 0, 0};
       },
       true},
      {"pixels only", kFilled, 0, [](Presenter&) { paint_patch(7); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Presenter& p = shown_presenter(c.space, c.border_colour);
    c.change(p);
    framebuffer_touch();
    clock_ms += 5;  // within the refresh of the picture shown
    EXPECT_EQ(presenter_palette_change_visible(p), c.visible);
    EXPECT_EQ(presenter_ms_until_due(p), kRefresh - 5);
    // A step of a fade waits for a refresh of its own; a write no one sees
    // waits for nothing.
    EXPECT_EQ(presenter_fade_wait_ms(p), c.visible ? kRefresh - 5 : 0);

    // A change that is seen has the whole picture drawn, the border too.
    presenter_begin(p);
    PresentedFrame frame;
    presenter_plan(p, &frame);
    EXPECT_EQ(frame.whole, c.visible);
    const Rgb63 border = framebuffer().palette[framebuffer().border];
    EXPECT_EQ(frame.border, pixel_of(p.format, rgb63_to_255(border.r), rgb63_to_255(border.g),
                                     rgb63_to_255(border.b)));
    presenter_end(p, true);
    EXPECT_FALSE(presenter_palette_change_visible(p)) << "once shown, nothing waits";
  }
}

TEST(Presenter, AChangeIsDueOneRefreshAfterThePictureBefore) {
  const struct {
    const char* name;
    bool shown_before;
    int refresh_ms;
    uint64_t after_ms;  // since the picture before, or since the clock's start
    void (*change)(Presenter&);
    int due;
  } cases[] = {
      {"nothing changed", true, 16, 5, [](Presenter&) {}, -1},
      {"the first picture", false, 16, 3, [](Presenter&) { paint_patch(7); }, 0},
      {"at once after a picture", true, 16, 0, [](Presenter&) { paint_patch(7); }, 16},
      {"within the refresh", true, 16, 5, [](Presenter&) { paint_patch(7); }, 11},
      {"a refresh of another length", true, 7, 5, [](Presenter&) { paint_patch(7); }, 2},
      {"at the next refresh", true, 16, 16, [](Presenter&) { paint_patch(7); }, 0},
      {"long after", true, 16, 400, [](Presenter&) { paint_patch(7); }, 0},
      {"the space to be drawn anew", true, 16, 5, [](Presenter& p) { presenter_redraw_all(p); },
       11},
      {"only the arrow moved", true, 16, 5,
       [](Presenter& p) {
         p.pointer_x = 100;
         p.pointer_y = 100;
       },
       11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    headless::install();
    static Presenter p;
    p = Presenter{};
    p.now_ms = [] { return clock_ms; };
    p.frame_ms = c.refresh_ms;
    presenter_set_space(p, SCREEN_W, SCREEN_H);
    mouse_driver_power_on();
    mouse_set_available(true);
    mouse_driver_show();
    clock_ms = 0;
    if (c.shown_before) {
      clock_ms = 1000;
      presenter_begin(p);
      PresentedFrame frame;
      presenter_plan(p, &frame);
      presenter_end(p, true);
    }
    clock_ms += c.after_ms;
    c.change(p);
    EXPECT_EQ(presenter_ms_until_due(p), c.due);
  }
}

// A picture that put nothing on the screen spent no refresh: the next change
// is due as if it had not been tried.
TEST(Presenter, APictureThatShowedNothingIsRolledBack) {
  const struct {
    const char* name;
    bool shown_before, shown;
    int due;
  } cases[] = {
      {"after a picture, shown", true, true, kRefresh - 1},
      {"after a picture, nothing shown", true, false, kRefresh - 11},
      {"the first, nothing shown", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Presenter& p = shown_presenter(kFilled);
    if (!c.shown_before) {
      p = Presenter{};
      p.now_ms = [] { return clock_ms; };
      p.frame_ms = kRefresh;
      presenter_set_space(p, SCREEN_W, SCREEN_H);
      clock_ms = 4;
    }
    clock_ms += 10;
    presenter_begin(p);
    PresentedFrame frame;
    presenter_plan(p, &frame);
    presenter_end(p, c.shown);
    clock_ms += 1;
    paint_patch(7);
    EXPECT_EQ(presenter_ms_until_due(p), c.due);
  }
}

TEST(Presenter, AHiddenArrowIsTakenAwayOnceAndThenNeitherDrawnNorFollowed) {
  TestDir dir(false);
  framebuffer_reset();
  mouse_driver_power_on();
  mouse_set_available(true);
  mouse_driver_show();
  static Presenter p;
  p = Presenter{};
  p.now_ms = [] { return clock_ms; };
  p.scaling = Scaling::WHOLE;
  presenter_set_space(p, SCREEN_W, SCREEN_H);
  // A colour that is neither of the arrow's.
  for (uint8_t& px : framebuffer().pixels) px = 1;
  framebuffer_touch();
  plan(p);
  ASSERT_TRUE(p.arrow_shown);

  // Where the arrow was is drawn once more, without it.
  p.hides_arrow = true;
  EXPECT_TRUE(presenter_changed(p));
  const std::vector<Area> gone = plan(p);
  bool old_place = false;
  for (const Area& a : gone) old_place |= covers(a, SCREEN_W / 2 + 1, SCREEN_H / 2 + 1);
  EXPECT_TRUE(old_place);
  EXPECT_FALSE(p.arrow_shown);
  std::vector<uint32_t> out(SCREEN_W * SCREEN_H, 0x12345678u);
  presenter_draw(p, {0, 0, SCREEN_W, SCREEN_H}, {out.data(), SCREEN_W * 4, 0, 0});
  for (int y = SCREEN_H / 2; y < SCREEN_H / 2 + 24; ++y)
    for (int x = SCREEN_W / 2; x < SCREEN_W / 2 + 16; ++x)
      ASSERT_EQ(out[y * SCREEN_W + x], p.lut[1]) << "the arrow drawn at " << x << "," << y;

  // The pointer moving is nothing to show.
  p.pointer_x = 100;
  p.pointer_y = 100;
  EXPECT_FALSE(presenter_changed(p));
  EXPECT_TRUE(plan(p).empty());
}

}  // namespace
