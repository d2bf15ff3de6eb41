// The platform's plumbing between the program and whichever backend runs it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "support/test_env.h"

namespace {

// A backend whose clock the test sets and whose calls it counts.
struct Counts {
  uint64_t now = 0;
  int pumps = 0, presents = 0, idle_waits = 0, exit_code = -1;
} counts;

const Backend counting_backend = {
    .name = "counting",
    .pump = [] { ++counts.pumps; },
    .present = [] { ++counts.presents; },
    .idle_wait = [](int ms) { ++counts.idle_waits; },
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
      .name = "ending",
      .exit = [](int code) { std::_Exit(40 + code); },
  };
  platform_use_backend(&ending_backend);
  EXPECT_EXIT(platform_exit(2), ::testing::ExitedWithCode(42), "");
  // A backend whose exit comes back still ends the program.
  platform_use_backend(&counting_backend);
  EXPECT_EXIT(platform_exit(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
