// kestrim-text keeps the window's clock while it waits for a line: a refresh
// each second, and the save at the 601st since the last, on the same count.
// Run in this process on a machine whose clock runs two seconds a reading.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include "input/keyboard.h"
#include "platform/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend_install.h"
#include "shell/text_front.h"
#include "support/test_env.h"

namespace {

int autosaves = 0;
int refreshes_at_save = 0;
uint64_t readings = 0;
uint64_t clock_ms = 0;

void count_autosave() {
  ++autosaves;
  refreshes_at_save = autosave_ticks;
}

// Two seconds pass at each reading, so that a refresh is due at every look,
// until the clock has saved and refreshed a
// few more times (or far longer than a save should take), then time stands.
uint64_t hurried_clock() {
  ++readings;
  const bool hurry = (autosaves == 0 || autosave_ticks < 5) && readings < 20000;
  if (hurry) clock_ms += 2000;
  return clock_ms;
}

TEST(TextClock, WhileItWaitsTheClockSavesAtTheSixHundredAndFirstRefresh) {
  TestDir dir;
  autosaves = 0;
  readings = 0;
  clock_ms = 0;
  static Backend hurried{};
  hurried.now_ms = hurried_clock;
  platform_install_backend(&hurried);
  on_autosave = count_autosave;

  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  // The input ends, but only once the clock stands is it looked at again.
  close(in[1]);
  EXPECT_EQ(run_text_front(false, in[0], out[1]), TEXT_EXIT_NORMAL);
  close(in[0]);
  close(out[0]);
  close(out[1]);
  EXPECT_EQ(autosaves, 1);
  EXPECT_EQ(refreshes_at_save, 601);
  headless::install();
}

}  // namespace
