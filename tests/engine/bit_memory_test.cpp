// The associative bit memory: the walk, the feed and the SLEEP command.
#include "engine/bit_memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/key_codes.h"
#include "platform/backend/headless/headless.h"
#include "platform/console.h"
#include "support/test_env.h"
#include "ui/window_table.h"

namespace {

bool cell(int32_t n) { return bit_memory[n >> 4] & (0x8000u >> (n & 15)); }

TEST(BitMemory, EighteenOnesFromTheRootThenTheWalkRestarts) {
  headless::install();
  for (int i = 0; i < 18; ++i) EXPECT_EQ(memory_op(1, 1), 0) << "feed " << i;
  EXPECT_EQ(memory_cursor, 524287);
  for (int32_t n = 1; n < MEMORY_CELLS; n = 2 * n + 1) EXPECT_TRUE(cell(n)) << n;
  int set = 0;
  for (int32_t n = 0; n < MEMORY_CELLS; ++n) set += cell(n);
  EXPECT_EQ(set, 18);

  const int16_t expected[] = {1, 1, 0, 0};
  for (int16_t e : expected) EXPECT_EQ(memory_op(1, 1), e);
  EXPECT_EQ(memory_cursor, 25);
}

TEST(BitMemory, FeedGivesOneBitWhateverTheModeAndBitValue) {
  headless::install();
  const int16_t modes[] = {0, 1, 2, 100, 32767};
  const int16_t bits[] = {0, 1, 5, -1};
  for (int round = 0; round < 50; ++round)
    for (int16_t mode : modes)
      for (int16_t bit : bits) {
        const int16_t out = memory_op(bit, mode);
        ASSERT_TRUE(out == 0 || out == 1) << "bit " << bit << " mode " << mode;
        ASSERT_EQ(last_bit, out);
        ASSERT_GE(memory_cursor, 1);
        ASSERT_LT(memory_cursor, 2 * MEMORY_CELLS);
      }
}

TEST(BitMemory, LoadAndSaveLeaveTheWalkAlone) {
  TestDir dir;
  for (int i = 0; i < 7; ++i) memory_op(i & 1, 1);
  const int32_t cursor = memory_cursor;
  const int16_t last = last_bit;
  EXPECT_EQ(memory_op(0, MEMORY_SAVE), -1);
  EXPECT_EQ(memory_op(0, MEMORY_LOAD), -1);
  EXPECT_EQ(memory_cursor, cursor);
  EXPECT_EQ(last_bit, last);
}

TEST(BitMemory, CellZeroIsNeverTouched) {
  for (uint16_t word0 : {uint16_t{0x8000}, uint16_t{0x0000}}) {
    headless::install();
    bit_memory[0] = word0;
    uint32_t noise = 12345;
    for (int i = 0; i < 200000; ++i) {
      noise = noise * 1103515245u + 12345u;
      memory_op((noise >> 16) & 1, 1);
    }
    EXPECT_EQ(bit_memory[0] & 0x8000, word0);
  }
}

TEST(SleepMode, AWaitingKeyEndsItAtOnceAndIsUsedUp) {
  TestDir dir;
  init_window_table();
  headless::ext_key(scan::F8);
  sleep_mode();
  EXPECT_EQ(memory_cursor, 1) << "nothing was fed";
  EXPECT_EQ(last_bit, 0);
  EXPECT_EQ(win_table[12].state, 0);
  EXPECT_EQ(dos_direct_console_input(), -1) << "the key that ended the sleep is gone";
}

TEST(SleepMode, FeedsItsOwnOutputUntilAKeyButNotAClick) {
  TestDir dir;
  init_window_table();
  // One cell set on the root: sleeping feeds it back and the memory runs on.
  bit_memory[0] = 0x4000;
  headless::click(300, 200);
  headless::wait_ms(2000);
  headless::keys("q");
  sleep_mode();
  int set = 0;
  for (uint16_t w : bit_memory) set += __builtin_popcount(w);
  EXPECT_NE(memory_cursor, 1);
  EXPECT_GT(set, 0);
  EXPECT_EQ(win_table[12].state, 0);
  EXPECT_TRUE(headless::script_empty());
  EXPECT_EQ(dos_direct_console_input(), -1);
}

}  // namespace
