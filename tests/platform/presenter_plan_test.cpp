// What the presenter asks a backend to draw when little changed: only what
// changed, and the arrow's place only when the arrow moved, came or went.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/backend/presenter.h"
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

TEST(PresenterPlan, AChangeAwayFromAStillArrowDrawsOnlyTheChangeAndAMovedArrowItsPlaces) {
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

TEST(PresenterPlan, AHiddenArrowIsTakenAwayOnceAndThenNeitherDrawnNorFollowed) {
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
