// Key polling, the mouse driver calls, the clock box with its autosave, the
// beep, the way out on a quit request, and the platform's beat as the polls
// meet it.
#include "input/keyboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "common/key_codes.h"
#include "common/settings.h"
#include "engine/learned_files.h"
#include "main_screen_fixture.h"
#include "platform/backend.h"
#include "platform/bgi.h"
#include "platform/console.h"
#include "platform/dos_clock.h"
#include "platform/fonts.h"
#include "platform/mouse_driver.h"
#include "platform/platform.h"
#include "platform/speaker.h"
#include "support/test_env.h"
#include "support/timed_backend.h"
#include "ui/mouse.h"

namespace {

using KeyboardTest = MainScreenTest;

// An ordinary character is its own key code and is also what poll_key returns. An extended key has
// its scan code in the high byte and 0 in the low byte, and the return value is 0, so KEY_F1 gives
// key 0x3B00 and result 0. A caller tells an extended key from an idle poll by key alone.
TEST_F(KeyboardTest, PollKeyDeliversCharactersAndWholeExtendedKeys) {
  struct Case {
    unsigned event;  // 0: nothing scripted
    uint16_t key;
    uint8_t result;
  };
  const Case cases[] = {
      {0, 0, 0}, {'a', 97, 97}, {KEY_F1, 0x3B00, 0}, {KEY_CTRL_HOME, 0x7700, 0}, {0xE9, 0xE9, 0xE9},
  };
  for (const Case& c : cases) {
    if (c.event) script_events({c.event});
    // 0xFFFF is none of the expected codes, so a poll that left key unwritten would fail even in
    // the case with nothing scripted.
    uint16_t key = 0xFFFF;
    uint8_t result = poll_key(&key);
    EXPECT_EQ(key, c.key) << "event " << c.event;
    EXPECT_EQ(result, c.result) << "event " << c.event;
  }
  // Both bytes of the extended keys were taken: nothing is left behind.
  uint16_t key = 0xFFFF;
  EXPECT_EQ(poll_key(&key), 0);
  EXPECT_EQ(key, 0);
}

// The answer is -1 for a waiting key and 0 for none. An extended key is scripted so that a
// half-taken one would show up in the second call.
TEST_F(KeyboardTest, AnyKeyPressedConsumesTheKey) {
  EXPECT_EQ(any_key_pressed(), 0);
  script_events({KEY_F5});
  EXPECT_EQ(any_key_pressed(), -1);
  EXPECT_EQ(any_key_pressed(), 0);
}

// Each scripted mouse state is followed by a poll before it is read. The program's calls take y
// before x, while headless::mouse takes x first.
TEST_F(KeyboardTest, MouseReadCountsFromOneAndConfinesThePointer) {
  uint16_t key = 0;
  mouse_set_range(0, 0, 480, 640);
  headless::mouse(0, 0, 0);
  poll_key(&key);
  int16_t y = 99, x = 99, left = 99, right = 99;
  mouse_read(&y, &x, &left, &right);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 0);
  EXPECT_TRUE(mouse_driver_visible());

  // The button value is a set of bits, 1 for left and 2 for right, so 3 presses both. Each comes
  // back as -1, and driver position 300, 200 reads as 301, 201.
  headless::mouse(300, 200, 3);
  poll_key(&key);
  mouse_read(&y, &x, &left, &right);
  EXPECT_EQ(x, 301);
  EXPECT_EQ(y, 201);
  EXPECT_EQ(left, -1);
  EXPECT_EQ(right, -1);

  // Bottom and right are exclusive.
  mouse_set_range(10, 20, 100, 200);
  MouseRange range = mouse_driver_range();
  EXPECT_EQ(range.min_x, 20);
  EXPECT_EQ(range.max_x, 199);
  EXPECT_EQ(range.min_y, 10);
  EXPECT_EQ(range.max_y, 99);
}

// This test does without the fixture, whose SetUp would already have found a driver. The driver
// must be switched off before mouse_reset, which sets mouse_present.
TEST(KeyboardNoMouse, WithoutADriverNothingIsTouched) {
  TestDir dir;
  headless::set_mouse_available(false);
  mouse_reset();
  EXPECT_EQ(mouse_present, 0);
  MouseRange before = mouse_driver_range();
  mouse_set_range(10, 20, 100, 200);
  mouse_show();
  MouseRange after = mouse_driver_range();
  EXPECT_EQ(after.min_x, before.min_x);
  EXPECT_EQ(after.max_x, before.max_x);
  EXPECT_EQ(after.min_y, before.min_y);
  EXPECT_EQ(after.max_y, before.max_y);
  EXPECT_FALSE(mouse_driver_visible());

  // No real reading gives these values: positions count from 1 and buttons are 0 or -1. Finding
  // them unchanged shows that mouse_read wrote nothing.
  int16_t y = -7, x = 12345, left = 3, right = -9;
  mouse_read(&y, &x, &left, &right);
  EXPECT_EQ(y, -7);
  EXPECT_EQ(x, 12345);
  EXPECT_EQ(left, 3);
  EXPECT_EQ(right, -9);
}

// The refresh counter tells whether the clock box was redrawn.
TEST_F(KeyboardTest, ClockRefreshesAfterNineteenTicksNotEighteen) {
  // At about 18.2 ticks a second, 5000 ms adds some 91 ticks, which leaves room for now - 19 to
  // stay above zero.
  headless::advance_ms(5000);
  const int32_t now = clock_ticks();
  autosave_ticks = 0;

  last_clock_update = now - 18;
  update_clock();
  EXPECT_EQ(autosave_ticks, 0);

  // The difference is -5 here. It has to be compared as a signed number, since an unsigned one
  // would look far larger than 18 and cause a refresh.
  last_clock_update = now + 5;  // the clock went backwards
  update_clock();
  EXPECT_EQ(autosave_ticks, 0);

  last_clock_update = now - 19;
  update_clock();
  EXPECT_EQ(autosave_ticks, 1);
  // The refresh stamps the current tick, so the second call right after it sees almost no time
  // passed and leaves the counter at 1.
  EXPECT_GE(last_clock_update, now);
  update_clock();
  EXPECT_EQ(autosave_ticks, 1);
}

// A gap of 19 ticks is the smallest that refreshes, so each call gives one refresh without moving
// the clock.
void force_refresh() {
  last_clock_update = clock_ticks() - 19;
  update_clock();
}

// Reaching 600 does not save yet. The next refresh finds 600, writes the files and puts the
// counter back to 0 instead of counting on, and the one after that gives 1.
TEST_F(KeyboardTest, AutosaveFallsOnTheRefreshAfterSixHundred) {
  autosave_ticks = 599;
  force_refresh();
  EXPECT_EQ(autosave_ticks, 600);
  EXPECT_FALSE(dir.exists("KESTRIM.m0"));
  EXPECT_FALSE(dir.exists("KESTRIM.ch"));

  force_refresh();
  EXPECT_EQ(autosave_ticks, 0);
  EXPECT_TRUE(dir.exists("KESTRIM.m0"));
  EXPECT_TRUE(dir.exists("KESTRIM.ch"));
  force_refresh();
  EXPECT_EQ(autosave_ticks, 1);
}

// Text cells of row 20 from a column on, as pixels of the screen.
bool cells_hold_colour(int first_column, int columns, int colour) {
  // Text rows are 16 pixels high and columns 8 wide, both counted from 1: row 20 covers y 304 to
  // 319, and column 68 starts at x 536. One matching pixel is enough for true, so a false result
  // means the colour is gone from every cell.
  for (int y = 304; y < 320; ++y) {
    for (int x = (first_column - 1) * 8; x < (first_column - 1 + columns) * 8; ++x) {
      if (headless::pixel(x, y) == colour) return true;
    }
  }
  return false;
}

bool cells_all_colour(int first_column, int columns, int colour) {
  for (int y = 304; y < 320; ++y) {
    for (int x = (first_column - 1) * 8; x < (first_column - 1 + columns) * 8; ++x) {
      if (headless::pixel(x, y) != colour) return false;
    }
  }
  return true;
}

// Whether the text cell at column, row 20 shows c: the console font's glyph
// in light grey on black.
bool cell_shows(int column, char c) {
  // The font holds 16 bytes a character, one per pixel row with the top bit leftmost. The cast
  // keeps a character above 127 from becoming a negative index where char is signed.
  const uint8_t* glyph = &font_vga16[static_cast<uint8_t>(c) * 16];
  for (int row = 0; row < 16; ++row)
    for (int bit = 0; bit < 8; ++bit) {
      const int expected = (glyph[row] & (0x80 >> bit)) ? 7 : 0;
      if (headless::pixel((column - 1) * 8 + bit, 304 + row) != expected) return false;
    }
  return true;
}

TEST_F(KeyboardTest, WhileHelpIsOpenOnlyTheSecondsAreRewritten) {
  setviewport(0, 0, 639, 479, 1);
  setfillstyle(SOLID_FILL, 1);
  // Colour 1 serves as a marker over columns 51 to 80 of row 20. Clock text is drawn in colours 7
  // and 0 only, so a cell that still holds 1 was not fully rewritten.
  bar(400, 300, 639, 330);
  // 10:34:57 now: the hours and the seconds have no digit in common.
  headless::set_time_of_day_start(10, 34, 57 - static_cast<int>(headless::now_ms() / 1000));

  help_open = -1;
  force_refresh();
  EXPECT_TRUE(cells_all_colour(60, 8, 1)) << "hours and minutes stay as they were";
  EXPECT_FALSE(cells_hold_colour(68, 2, 1)) << "the two seconds digits are written";
  EXPECT_TRUE(cell_shows(68, '5') && cell_shows(69, '7')) << "the seconds of 10:34:57";
  EXPECT_TRUE(cells_all_colour(70, 4, 1));

  // With help closed the full time takes columns 62 to 69. Its seconds fall on 68 and 69, the same
  // two cells that were rewritten while help was open.
  help_open = 0;
  force_refresh();
  EXPECT_FALSE(cells_hold_colour(62, 8, 1)) << "the whole time is written";
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(cell_shows(62 + i, "10:34:57"[i])) << "cell " << i;
  EXPECT_TRUE(cells_all_colour(58, 4, 1));
  EXPECT_TRUE(cells_all_colour(70, 4, 1));
}

TEST_F(KeyboardTest, BeepSoundsForItsDuration) {
  const uint64_t start = headless::now_ms();
  beep(1000, 100);
  ASSERT_EQ(headless::tones().size(), 1u);
  EXPECT_EQ(headless::tones()[0].frequency, 1000u);
  EXPECT_EQ(headless::tones()[0].duration_ms, 100u);
  EXPECT_GE(headless::now_ms() - start, 100u);
}

// On the headless machine the program's exit arrives as a ProgramExit exception, so the test can
// go on to check the saved files and the farewell text.
TEST_F(KeyboardTest, AQuitRequestEndsThroughTheFarewell) {
  platform_request_quit();
  uint16_t key = 0;
  try {
    poll_key(&key);
    FAIL() << "the program went on";
  } catch (const headless::ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_TRUE(dir.exists("KESTRIM.m0"));
  EXPECT_TRUE(dir.exists("KESTRIM.ch"));
  EXPECT_NE(headless::stdout_text().find("End KESTRIM  program"), std::string::npos);
}

// The platform's beat and idle waits as the keyboard's polls and the clock
// box meet them.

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

TEST(KeyboardBeat, APollReadsTheClockOnceAndPollsWithoutPauseMostlyNone) {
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

TEST(KeyboardBeat, AKeyBroughtByThePumpEndsALoopThatPollsWithoutPause) {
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

TEST(KeyboardBeat, AKeyAlreadyWaitingIsSeenAtOnceAndAWaitMakesTheNextPollLook) {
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
TEST(KeyboardBeat, AnIdleWaitLastsUntilTheClockBoxIsDueAndNoLonger) {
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
