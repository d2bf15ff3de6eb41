// The platform's plumbing between the program and whichever backend runs it.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/backend.h"
#include "platform/bgi.h"
#include "platform/command_runner.h"
#include "platform/console.h"
#include "platform/dos_clock.h"
#include "platform/framebuffer.h"
#include "platform/mouse_driver.h"
#include "platform/speaker.h"
#include "platform/video_bios.h"
#include "support/test_env.h"
#include "support/timed_backend.h"

namespace {

// A backend whose clock the test sets and whose calls it counts.
struct Counts {
  uint64_t now = 0;
  int pumps = 0, presents = 0, idle_waits = 0, exit_code = -1;
} counts;

const Backend counting_backend = {
    .pump = [] { ++counts.pumps; },
    .present = [] { ++counts.presents; },
    .idle_wait = [](int) { ++counts.idle_waits; },
    .now_ms = [] { return counts.now; },
    .exit = [](int code) { counts.exit_code = code; },
};

TEST(Platform, PumpsAtMostOnceAMillisecond) {
  TestDir dir(false);
  counts = Counts{};
  platform_use_backend(&counting_backend);
  for (int i = 0; i < 1000; ++i) platform_pump();
  EXPECT_EQ(counts.pumps, 1);
  counts.now = 1;
  for (int i = 0; i < 1000; ++i) platform_pump();
  EXPECT_EQ(counts.pumps, 2);
  counts.now = 50;
  platform_pump();
  EXPECT_EQ(counts.pumps, 3);
}

TEST(Platform, IdleWaitShowsAChangedPictureFirst) {
  TestDir dir(false);
  counts = Counts{};
  platform_use_backend(&counting_backend);
  platform_present();
  platform_idle_wait();
  EXPECT_EQ(counts.presents, 1);
  EXPECT_EQ(counts.idle_waits, 1);
  framebuffer_touch();
  platform_idle_wait();
  EXPECT_EQ(counts.presents, 2);
  EXPECT_EQ(counts.idle_waits, 2);
}

TEST(Platform, ExitGoesToTheBackend) {
  static const Backend ending_backend = {
      .exit = [](int code) { std::_Exit(40 + code); },
  };
  platform_use_backend(&ending_backend);
  EXPECT_EXIT(platform_exit(2), ::testing::ExitedWithCode(42), "");
  // A backend whose exit comes back still ends the program.
  platform_use_backend(&counting_backend);
  EXPECT_EXIT(platform_exit(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace

namespace {

TEST(PlatformIdle, WaitsStayShortWhileThePointerIsShownAgainStepByStep) {
  TestDir dir(false);
  use_timed_backend();
  platform_idle_wait();
  mouse_driver_hide();
  mouse_driver_hide();
  platform_idle_wait();
  mouse_driver_show();
  platform_idle_wait();
  platform_idle_wait();
  EXPECT_EQ(recorded_waits, (std::vector<int>{500, 20, 20, 500}));
}

// A backend whose waits end on every event is let sleep up to the program's
// next task, not woken twice a second on the way; any other is woken.
TEST(PlatformIdle, WaitsEndedByEveryEventRunUpToTheNextTask) {
  TestDir dir(false);
  const Backend event_backend = {
      .idle_wait = [](int ms) { recorded_waits.push_back(ms); },
      .now_ms = [] { return timed_now; },
      .waits_end_on_every_event = true,
  };
  for (const Backend* b : {&timed_backend, &event_backend}) {
    use_timed_backend();
    platform_use_backend(b);
    timed_now = 1000;
    platform_idle_wait();  // no task set
    platform_wake_at(2043);
    platform_idle_wait();
    platform_wake_at(1200);
    platform_idle_wait();
    const bool whole = b == &event_backend;
    EXPECT_EQ(recorded_waits, (std::vector<int>{whole ? 5000 : 500, whole ? 1043 : 500, 200}));
  }
}

}  // namespace

namespace {

// A backend that gives nothing: every service of the platform still works,
// with the defaults filled in when it is installed.
TEST(Platform, ABackendThatGivesNothingGetsEveryDefault) {
  TestDir dir(false);
  static const Backend empty{};
  platform_use_backend(&empty);
  const Backend& b = platform_backend();
  for (const void* member :
       {(const void*)b.open_display, (const void*)b.close_display, (const void*)b.pump,
        (const void*)b.present, (const void*)b.idle_wait, (const void*)b.now_ms,
        (const void*)b.sleep_ms, (const void*)b.tone, (const void*)b.confine_pointer,
        (const void*)b.intercept_command, (const void*)b.record_stdout, (const void*)b.exit,
        (const void*)b.display_available, (const void*)b.time_of_day})
    EXPECT_NE(member, nullptr);

  // No display, and the adapter check says so in the same words.
  EXPECT_EQ(video_display_combination(), 0x00);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  EXPECT_NE(graphresult(), grOk);
  closegraph();
  // The devices are silent, the clock runs, the time of day is the system's.
  sound(440);
  nosound();
  const int32_t before = clock_ticks();
  delay(60);
  EXPECT_GT(clock_ticks(), before);
  int h = -1, m = -1, s = -1;
  dos_time_of_day(&h, &m, &s);
  EXPECT_TRUE(h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 61);
  mouse_driver_hrange(10, 20);
  platform_pump();
  platform_present();
  platform_idle_wait();
  // Commands are started for real.
  EXPECT_EQ(run_command("true", ""), 0);
  EXPECT_EXIT(platform_exit(5), ::testing::ExitedWithCode(5), "");
  platform_use_backend(nullptr);
}

// A display exists exactly when the backend can open one; display_available
// only tells it earlier.
TEST(Platform, ADisplayExistsWhenTheBackendCanOpenOne) {
  TestDir dir(false);
  static const Backend opens{.open_display = [] { return true; }};
  platform_use_backend(&opens);
  EXPECT_EQ(video_display_combination(), 0x08);
  static const Backend cannot{.display_available = [] { return false; }};
  platform_use_backend(&cannot);
  EXPECT_EQ(video_display_combination(), 0x00);
  static const Backend says_none{.open_display = [] { return true; },
                                 .display_available = [] { return false; }};
  platform_use_backend(&says_none);
  EXPECT_EQ(video_display_combination(), 0x00);
  platform_use_backend(nullptr);
}

// A test that wraps the installed backend puts back the very record it found.
TEST(Platform, AWrappedBackendIsPutBackWhole) {
  TestDir dir(false);
  const Backend* machine = platform_installed_backend();
  ASSERT_NE(machine, nullptr);
  static int wrapped_pumps = 0;
  Backend wrapped = platform_backend();
  wrapped.pump = [] { ++wrapped_pumps; };
  platform_use_backend(&wrapped);
  EXPECT_EQ(platform_installed_backend(), &wrapped);
  platform_use_backend(machine);
  EXPECT_EQ(platform_installed_backend(), machine);
  EXPECT_EQ(platform_backend().pump, machine->pump);
}

}  // namespace
