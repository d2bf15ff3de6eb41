// The associative bit memory: the walk and the feed.
#include "engine/bit_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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

TEST(BitMemory, EighteenZerosEndOnTheFirstCellPastTheTreeAndTheNextStepIsAtTheRoot) {
  headless::install();
  for (int i = 0; i < 18; ++i) EXPECT_EQ(memory_op(0, 1), 0) << "feed " << i;
  EXPECT_EQ(memory_cursor, MEMORY_CELLS);
  bit_memory[0] |= 0x4000;  // cell 1, the root
  EXPECT_EQ(memory_op(0, 1), 1) << "the root gives out its bit";
  EXPECT_EQ(memory_cursor, 2) << "the input 0 goes left";
  EXPECT_EQ(last_bit, 1);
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

}  // namespace
