// The mouse driver: what functions 0 to 8 report and keep.
#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

#include "common/settings.h"
#include "platform/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/console.h"
#include "support/test_env.h"

namespace {

struct Reading {
  int buttons, x, y;
};
Reading read_mouse() {
  Reading r{};
  mouse_driver_read(&r.buttons, &r.x, &r.y);
  return r;
}

TEST(MouseDriver, AQuickClickBetweenTwoReadsIsSeenOnce) {
  TestDir dir(false);
  int buttons = 0;
  ASSERT_NE(mouse_driver_reset(&buttons), 0);
  mouse_event_move(50, 60);
  mouse_event_button(1, true);
  mouse_event_button(1, false);
  Reading r = read_mouse();
  EXPECT_EQ(r.buttons, 1);
  EXPECT_EQ(r.x, 50);
  EXPECT_EQ(r.y, 60);
  EXPECT_EQ(read_mouse().buttons, 0);

  // A button held stays down over reads; the right one is bit 1.
  mouse_event_button(2, true);
  EXPECT_EQ(read_mouse().buttons, 2);
  EXPECT_EQ(read_mouse().buttons, 2);
  mouse_event_button(2, false);
  EXPECT_EQ(read_mouse().buttons, 0);
}

TEST(MouseDriver, AScriptedClickIsSeenEvenWhenBothHalvesComeBeforeARead) {
  TestDir dir(false);
  int buttons = 0;
  mouse_driver_reset(&buttons);
  headless::click(30, 40);
  // Two polls of the keyboard (each applies one mouse item) before the read.
  EXPECT_EQ(dos_direct_console_input(), -1);
  EXPECT_EQ(dos_direct_console_input(), -1);
  EXPECT_TRUE(headless::script_empty());
  const Reading r = read_mouse();
  EXPECT_EQ(r.buttons, 1);
  EXPECT_EQ(r.x, 30);
  EXPECT_EQ(r.y, 40);
  EXPECT_EQ(read_mouse().buttons, 0);
}

TEST(MouseDriver, ALatchedPressIsReportedWhereItHappened) {
  TestDir dir(false);
  int buttons = 0;
  mouse_driver_reset(&buttons);
  // Pressed and released at one place, the pointer moved on before the read.
  mouse_event_move(50, 60);
  mouse_event_button(1, true);
  mouse_event_button(1, false);
  mouse_event_move(400, 300);
  Reading r = read_mouse();
  EXPECT_EQ(r.buttons, 1);
  EXPECT_EQ(r.x, 50);
  EXPECT_EQ(r.y, 60);
  r = read_mouse();
  EXPECT_EQ(r.buttons, 0);
  EXPECT_EQ(r.x, 400);
  EXPECT_EQ(r.y, 300);

  // Held and dragged: the read that takes the press has the press's place,
  // the next ones follow the pointer.
  mouse_event_button(1, true);
  mouse_event_move(420, 310);
  r = read_mouse();
  EXPECT_EQ(r.buttons, 1);
  EXPECT_EQ(r.x, 400);
  EXPECT_EQ(r.y, 300);
  r = read_mouse();
  EXPECT_EQ(r.buttons, 1);
  EXPECT_EQ(r.x, 420);
}

TEST(MouseDriver, APressNoReadTookInTimeIsDropped) {
  TestDir dir(false);
  int buttons = 0;
  mouse_driver_reset(&buttons);
  // Taken by a read soon after: seen. Left for longer (the program was busy
  // elsewhere): gone, wherever the pointer is now.
  const struct {
    uint64_t ms_before_read;
    int want_buttons;
  } cases[] = {{5, 1}, {60, 1}, {150, 0}, {2000, 0}};
  for (const auto& c : cases) {
    mouse_event_move(10, 20);
    mouse_event_button(1, true);
    mouse_event_button(1, false);
    mouse_event_move(600, 400);
    headless::advance_ms(c.ms_before_read);
    const Reading r = read_mouse();
    EXPECT_EQ(r.buttons, c.want_buttons) << c.ms_before_read << " ms";
    EXPECT_EQ(r.x, c.want_buttons ? 10 : 600) << c.ms_before_read << " ms";
  }
  // A button still held long after its press is down, as it is.
  mouse_event_button(2, true);
  headless::advance_ms(2000);
  const Reading r = read_mouse();
  EXPECT_EQ(r.buttons, 2);
  EXPECT_EQ(r.x, 600);
}

TEST(MouseDriver, RangesConfineTheReportedPositionAndTheRealPointer) {
  TestDir dir(false);
  int buttons = 0;
  mouse_driver_reset(&buttons);
  mouse_driver_hrange(1, 634);
  mouse_driver_vrange(1, 474);
  EXPECT_EQ(headless::confined_pointer().max_x, 634);
  EXPECT_EQ(headless::confined_pointer().max_y, 474);
  struct Case {
    int x, y, want_x, want_y;
  } cases[] = {{0, 0, 1, 1}, {639, 479, 634, 474}, {300, 200, 300, 200}, {-5, 600, 1, 474}};
  for (const Case& c : cases) {
    mouse_event_move(c.x, c.y);
    const Reading r = read_mouse();
    EXPECT_EQ(r.x, c.want_x) << c.x << "," << c.y;
    EXPECT_EQ(r.y, c.want_y) << c.x << "," << c.y;
  }
  // A range given backwards is taken the right way round.
  mouse_driver_hrange(400, 100);
  EXPECT_EQ(mouse_driver_range().min_x, 100);
  EXPECT_EQ(mouse_driver_range().max_x, 400);
  EXPECT_EQ(read_mouse().x, 100);
}

TEST(MouseDriver, ShowAndHideKeepACounter) {
  TestDir dir(false);
  int buttons = 0;
  mouse_driver_reset(&buttons);
  EXPECT_FALSE(mouse_driver_visible());  // hidden after a reset
  mouse_driver_show();
  EXPECT_TRUE(mouse_driver_visible());
  mouse_driver_show();  // no further than visible
  mouse_driver_hide();
  EXPECT_FALSE(mouse_driver_visible());
  mouse_driver_hide();
  mouse_driver_show();
  EXPECT_FALSE(mouse_driver_visible());  // two hides take two shows
  mouse_driver_show();
  EXPECT_TRUE(mouse_driver_visible());
}

TEST(MouseDriver, WithoutAPointerTheResetAnswersZero) {
  TestDir dir(false);
  headless::set_mouse_available(false);
  int buttons = 7;
  EXPECT_EQ(mouse_driver_reset(&buttons), 0);
  mouse_driver_show();
  EXPECT_FALSE(mouse_driver_visible());
}

}  // namespace
