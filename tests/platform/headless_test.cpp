// The headless machine: scripts, virtual time, records and the program's end.
#include "platform/backend/headless/headless.h"

#include <gtest/gtest.h>

#include "common/key_codes.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/dos_clock.h"
#include "platform/framebuffer.h"
#include "platform/mouse_driver.h"
#include "platform/platform.h"
#include "platform/speaker.h"
#include "platform/video_bios.h"
#include "support/test_env.h"

namespace {

// Polls the keyboard as the program's waiting loops do, until a byte comes.
int poll_until_key(int max_polls = 100000) {
  // The limit ends the loop with -1 if no key turns up, so a failing test does not spin here
  // forever.
  for (int i = 0; i < max_polls; ++i) {
    const int c = dos_direct_console_input();
    if (c >= 0) return c;
  }
  return -1;
}

TEST(HeadlessScript, KeysWaitUntilTheProgramHasReadTheOnesBefore) {
  TestDir dir(false);
  headless::keys("ab");
  // Pumping repeatedly gives 'b' the chance to arrive early; it must stay in the script until 'a'
  // has been read.
  platform_pump();
  platform_pump();
  platform_pump();
  EXPECT_FALSE(headless::script_empty());  // 'b' is held back while 'a' waits
  EXPECT_EQ(dos_direct_console_input(), 'a');
  EXPECT_EQ(dos_direct_console_input(), 'b');
  EXPECT_TRUE(headless::script_empty());
}

TEST(HeadlessScript, AWaitHoldsBackWhatFollows) {
  TestDir dir(false);
  headless::key('x');
  headless::wait_ms(2000);
  headless::key('y');
  EXPECT_EQ(poll_until_key(), 'x');
  const uint64_t after_x = headless::now_ms();
  EXPECT_EQ(poll_until_key(), 'y');
  // The wait counts from when 'x' was taken, with up to 10 ms allowed for the granularity of
  // polling.
  EXPECT_GE(headless::now_ms() - after_x, 2000u);
  EXPECT_LE(headless::now_ms() - after_x, 2010u);
}

TEST(HeadlessScript, MouseItemsComeOnePerPoll) {
  TestDir dir(false);
  int buttons = 0, x = 0, y = 0;
  mouse_driver_reset(&buttons);
  headless::mouse(10, 20, 0);
  // A click puts two items in the script, the press and the release, and each takes a poll of its
  // own.
  headless::click(100, 120, 2);
  headless::key('k');
  EXPECT_EQ(dos_direct_console_input(), -1);  // the move
  mouse_driver_read(&buttons, &x, &y);        // its own pump takes the press
  EXPECT_EQ(buttons, 2);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 120);
  EXPECT_EQ(dos_direct_console_input(), -1);  // the release
  mouse_driver_read(&buttons, &x, &y);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(dos_direct_console_input(), 'k');
}

TEST(HeadlessScript, WaitingPastTheScriptThrowsInsteadOfHanging) {
  TestDir dir(false);
  headless::set_idle_limit_ms(1000);
  headless::key('q');
  EXPECT_EQ(poll_until_key(), 'q');
  const uint64_t start = headless::now_ms();
  EXPECT_THROW(
      {
        for (;;) {
          // Idles only when no key came, as a waiting loop would; each idle wait moves the virtual
          // clock on until the limit is passed.
          if (dos_direct_console_input() < 0) platform_idle_wait();
        }
      },
      headless::ScriptExhausted);
  EXPECT_GT(headless::now_ms() - start, 1000u);
  EXPECT_LT(headless::now_ms() - start, 1100u);

  // A loop that polls without ever idling runs out the same way; time the
  // test moves on itself is not waiting.
  headless::install();
  headless::set_idle_limit_ms(500);
  // Ten minutes is far over the 500 ms limit, yet the next poll must not throw.
  headless::advance_ms(10 * 60 * 1000);
  EXPECT_NO_THROW(dos_direct_console_input());
  // run_piece reports the exhausted script as a result code, so the endless loop can be compared
  // like a return value.
  EXPECT_EQ(run_piece([] {
              for (;;) dos_direct_console_input();
            }),
            kPieceScriptExhausted);
}

TEST(HeadlessScript, KeysLeftUnreadDoNotCountAsIdle) {
  TestDir dir(false);
  headless::set_idle_limit_ms(100);
  headless::key('z');
  platform_pump();
  for (int i = 0; i < 100; ++i) platform_idle_wait();  // 1000 ms with a key waiting
  EXPECT_EQ(dos_direct_console_input(), 'z');
}

TEST(HeadlessClock, TicksAndTimeOfDayFollowTheVirtualClock) {
  TestDir dir(false);
  EXPECT_EQ(clock_ticks(), 0);
  struct Case {
    uint64_t ms;
    int32_t ticks;
  } cases[] = {{54, 0}, {55, 1}, {988, 17}, {989, 18}, {1043, 18}, {1044, 19}, {3600000, 65543}};
  // Each case starts on a new machine so that its milliseconds count from zero. The timer runs at
  // about 18.2065 ticks a second, rounded down: 988 ms is 17.99 ticks and 989 ms is 18.01.
  for (const Case& c : cases) {
    headless::install();
    headless::advance_ms(c.ms);
    EXPECT_EQ(clock_ticks(), c.ticks) << c.ms << " ms";
  }
  headless::install();
  int h = 0, m = 0, s = 0;
  dos_time_of_day(&h, &m, &s);
  // Hours, minutes and seconds are packed into one decimal number; the virtual day starts at
  // 12:00:00.
  EXPECT_EQ(h * 10000 + m * 100 + s, 120000);
  delay(61500);
  dos_time_of_day(&h, &m, &s);
  EXPECT_EQ(h * 10000 + m * 100 + s, 120101);
  // The 61.5 seconds already elapsed still count from the new start, and the half second is
  // dropped.
  headless::set_time_of_day_start(23, 59, 59);
  dos_time_of_day(&h, &m, &s);
  EXPECT_EQ(h * 10000 + m * 100 + s, 100);  // 00:01:00, past midnight
}

TEST(HeadlessRecords, TonesWithTheirTimes) {
  TestDir dir(false);
  headless::advance_ms(7);
  sound(1000);
  delay(100);
  nosound();
  sound(440);
  delay(10);
  // A new tone without nosound in between ends the one before, so 440 is recorded with its 10 ms.
  sound(880);
  delay(5);
  ASSERT_EQ(headless::tones().size(), 3u);
  EXPECT_EQ(headless::tones()[0].frequency, 1000u);
  EXPECT_EQ(headless::tones()[0].start_ms, 7u);
  EXPECT_EQ(headless::tones()[0].duration_ms, 100u);
  EXPECT_EQ(headless::tones()[1].duration_ms, 10u);
  EXPECT_EQ(headless::tones()[2].duration_ms, 5u);  // still sounding
  nosound();
  headless::clear_records();
  EXPECT_TRUE(headless::tones().empty());
}

TEST(HeadlessRecords, PresentsCountShownPictures) {
  TestDir dir(false);
  EXPECT_EQ(headless::present_count(), 0u);
  platform_idle_wait();
  EXPECT_EQ(headless::present_count(), 0u);  // nothing changed
  framebuffer().pixels[0] = 4;
  framebuffer_touch();
  platform_idle_wait();
  EXPECT_EQ(headless::present_count(), 1u);
  EXPECT_EQ(headless::pixel(0, 0), 4);
  EXPECT_EQ(headless::pixel_rgb(0, 0), 0xAA0000u);
  // The pixel keeps its value; changing its palette entry and touching the framebuffer is enough
  // for another present.
  framebuffer().palette[4] = {63, 0, 0};
  framebuffer_touch();
  delay(20);  // a delay shows the picture too
  EXPECT_EQ(headless::present_count(), 2u);
  EXPECT_EQ(headless::pixel_rgb(0, 0), 0xFF0000u);
}

TEST(HeadlessMachine, TheProgramsEndIsAnExitCode) {
  TestDir dir(false);
  EXPECT_EQ(run_piece([] { platform_exit(4); }), 4);
  // A piece that returns without calling platform_exit gets a code of its own.
  EXPECT_EQ(run_piece([] {}), kPieceReturned);
  try {
    platform_exit(1);
  } catch (const headless::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 1);
  }
}

TEST(HeadlessMachine, DisplayAndBorder) {
  TestDir dir(false);
  EXPECT_EQ(video_display_combination(), 0x08);
  headless::set_display_available(false);
  EXPECT_EQ(video_display_combination(), 0x00);
  video_set_overscan(3);
  EXPECT_EQ(framebuffer().border, 3);
}

TEST(HeadlessMachine, QuitRequestsComeFromSignals) {
  TestDir dir(false);
  // Has to come before raise: without a handler, SIGTERM would by default end the test process.
  platform_install_signal_handlers();
  EXPECT_FALSE(platform_quit_requested());
  raise(SIGTERM);
  EXPECT_TRUE(platform_quit_requested());
  // Cleared in between so that the next check depends on SIGINT alone.
  platform_clear_quit();
  raise(SIGINT);
  EXPECT_TRUE(platform_quit_requested());
  // Installing the machine again also drops a pending quit request, so it does not leak into the
  // next test.
  headless::install();
  EXPECT_FALSE(platform_quit_requested());
}

}  // namespace
