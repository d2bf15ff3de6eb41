// The platform's beat and idle waits as the keyboard's polls and the clock
// box meet them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "input/keyboard.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/dos_clock.h"
#include "platform/platform.h"
#include "support/test_env.h"
#include "support/timed_backend.h"

namespace {

// A backend with a clock that counts its readings, and a pump that can bring
// a key.
struct BeatCounts {
  std::atomic<uint64_t> reads{0};
  int pumps = 0;
  bool key_on_pump = false;
  std::vector<int> idle_waits;
} beat;

// Real milliseconds from the first reading, as a program's clock counts.
uint64_t real_ms() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

const Backend beating_backend = {
    .pump =
        [] {
          ++beat.pumps;
          if (beat.key_on_pump) console_push_char('k');
          beat.key_on_pump = false;
        },
    .idle_wait = [](int ms) { beat.idle_waits.push_back(ms); },
    .now_ms =
        [] {
          ++beat.reads;
          return real_ms();
        },
    .beats = true,
};

TEST(PlatformBeat, APollReadsTheClockOnceAndPollsWithoutPauseMostlyNone) {
  TestDir dir(false);
  platform_use_backend(&beating_backend);
  // The clock box was just refreshed: its next refresh, which reads the time
  // again, is a second away, however long this process has run.
  last_clock_update = clock_ticks();
  uint16_t key = 0;
  // Before the beat runs every poll looks, with one reading of the clock.
  for (int i = 0; i < 100; ++i) {
    const uint64_t before = beat.reads;
    poll_key(&key);
    EXPECT_LE(beat.reads - before, 1u) << "poll " << i;
  }
  // Polls without a wait between them hand the looking over to the beat.
  for (int i = 0; i < 2000; ++i) poll_key(&key);
  const uint64_t before = beat.reads;
  constexpr int POLLS = 200000;
  for (int i = 0; i < POLLS; ++i) poll_key(&key);
  EXPECT_LT(beat.reads - before, static_cast<uint64_t>(POLLS / 10));
  EXPECT_EQ(key, 0);
}

TEST(PlatformBeat, AKeyBroughtByThePumpEndsALoopThatPollsWithoutPause) {
  TestDir dir(false);
  platform_use_backend(&beating_backend);
  uint16_t key = 0;
  for (int i = 0; i < 5000; ++i) poll_key(&key);
  beat.key_on_pump = true;
  // The beat comes within a millisecond; the loop is bounded only so that a
  // fault ends the test instead of hanging it.
  const uint64_t give_up = real_ms() + 20000;
  while (key == 0 && real_ms() < give_up) poll_key(&key);
  EXPECT_EQ(key, 'k');
}

TEST(PlatformBeat, AKeyAlreadyWaitingIsSeenAtOnceAndAWaitMakesTheNextPollLook) {
  TestDir dir(false);
  platform_use_backend(&beating_backend);
  uint16_t key = 0;
  for (int i = 0; i < 5000; ++i) poll_key(&key);
  console_push_char('a');
  poll_key(&key);
  EXPECT_EQ(key, 'a');
  platform_idle_wait();
  const uint64_t before = beat.reads;
  poll_key(&key);
  EXPECT_GE(beat.reads - before, 1u);
}
TEST(PlatformIdle, AnIdleWaitLastsUntilTheClockBoxIsDueAndNoLonger) {
  TestDir dir(false);
  use_timed_backend();
  // The clock box refreshes once more than 18 ticks passed: tick 19, the
  // 1044th millisecond.
  last_clock_update = 0;
  struct Case {
    uint64_t now;
    int wait;
  };
  const Case cases[] = {{0, 500}, {600, 444}, {1040, 4}, {1043, 1}};
  for (const Case& c : cases) {
    timed_now = c.now;
    update_clock();
    platform_idle_wait();
    ASSERT_FALSE(recorded_waits.empty());
    EXPECT_EQ(recorded_waits.back(), c.wait) << "at " << c.now << " ms";
  }
  // Past the refresh the clock box is drawn, and the next wait runs to the
  // one after it.
  timed_now = 1044;
  update_clock();
  EXPECT_EQ(last_clock_update, 19);
  platform_idle_wait();
  EXPECT_EQ(recorded_waits.back(), 500);
}

}  // namespace
