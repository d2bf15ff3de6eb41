// What the presenter asks a backend to draw when little changed: only what
// changed, and the arrow's place only when the arrow moved, came or went.
#include "platform/backend/presenter.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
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

}  // namespace
