// The associative bit memory: the walk and the feed.
#include "engine/bit_memory.h"

#include <gtest/gtest.h>

#include <thread>

#include "common/key_codes.h"
#include "platform/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "support/test_env.h"
#include "support/walk_state.h"
#include "ui/window_table.h"

namespace {

// Feeds bits to the associative memory and checks each output, the cursor and the stored cells.
// The cells form a binary tree in an array: the root is cell 1, cell n leads to 2n or 2n+1, and a
// cursor past the last level goes back to the root on the next feed. Cell n is bit n & 15 of word
// n >> 4, counted from the top. The Dream tests compare one run of zero feeds with as many single
// feeds from the same start.
bool cell(int32_t n) { return bit_memory[n >> 4] & (0x8000u >> (n & 15)); }

TEST(BitMemory, EighteenOnesFromTheRootThenTheWalkRestarts) {
  headless::install();
  for (int i = 0; i < 18; ++i) EXPECT_EQ(memory_op(1, 1), 0) << "feed " << i;
  EXPECT_EQ(memory_cursor, 524287);
  for (int32_t n = 1; n < MEMORY_CELLS; n = 2 * n + 1) EXPECT_TRUE(cell(n)) << n;
  int set = 0;
  for (int32_t n = 0; n < MEMORY_CELLS; ++n) set += cell(n);
  EXPECT_EQ(set, 18);

  // The walk takes cells 1, 3, 6 and 12 and ends on 25. Cells 1 and 3 were set above, 6 and 12
  // were not, hence 1, 1, 0, 0. Though each input is 1, the step turns left when the feed before
  // it gave out a 1, as it does leaving 3 and 6.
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
        // The furthest step is right from the last cell: 2 * (MEMORY_CELLS - 1) + 1, one below
        // this bound.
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
    // Cell 0 is the top bit of word 0; the other fifteen bits are cells 1 to 15, which the walk
    // may change, so they are masked off. Starting from both values shows a stray set as well as a
    // stray clear.
    EXPECT_EQ(bit_memory[0] & 0x8000, word0);
  }
}

TEST(Dream, ARunLeavesWhatAsManySingleFeedsLeave) {
  struct Case {
    const char* what;
    int32_t cursor;
    int16_t last;
    uint32_t more;
    bool stopped;  // the beat came before the run began
  };
  const Case cases[] = {
      {"one feed only", 1, 0, 0, false},
      {"ended by the beat at the first feed", 77, 1, 1000, true},
      {"two feeds from the last leaf", MEMORY_CELLS - 1, 1, 1, false},
      {"across the tree's last level", MEMORY_CELLS / 2 + 12345, 0, 40, false},
      {"from past the tree", MEMORY_CELLS, 1, 17, false},
      {"one full descent", 1, 0, 17, false},
      {"one past a full descent", 1, 1, 18, false},
      {"a long run", 3, 0, 250000, false},
  };
  headless::install();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    learned_noise(static_cast<uint32_t>(c.cursor) + c.more);
    memory_cursor = c.cursor;
    last_bit = c.last;
    const WalkState start = WalkState::now();
    const uint32_t expected_further = c.stopped ? 0 : c.more;
    const WalkState single = single_zero_feeds(start, expected_further + 1);

    // The single feeds have moved the walk and changed cells, so the run must begin from the saved
    // state again.
    start.restore();
    const uint64_t dreamed_before = memory_feeds_dreamed;
    std::atomic<bool> stop{c.stopped};
    EXPECT_EQ(memory_dream(c.more, stop), expected_further);
    // The first feed is made even when the beat is already there, and the return value leaves it
    // out; the counter includes it.
    EXPECT_EQ(memory_feeds_dreamed - dreamed_before, expected_further + 1);
    EXPECT_TRUE(WalkState::now() == single);
    EXPECT_EQ(memory_cursor, single.cursor);
    EXPECT_EQ(last_bit, single.last);
  }
}

TEST(Dream, TheBeatEndsARunWhereverItComes) {
  headless::install();
  for (uint32_t seed : {1u, 2u, 3u}) {
    learned_noise(seed);
    memory_cursor = static_cast<int32_t>(seed * 1000);
    const WalkState start = WalkState::now();
    std::atomic<bool> beat{false};
    // The beat comes from another thread at no chosen feed.
    std::thread beating([&] { beat.store(true, std::memory_order_relaxed); });
    constexpr uint32_t kNoEnd = 0xFFFFFFFEu;
    const uint32_t further = memory_dream(kNoEnd, beat);
    // Joined before the ASSERT, which returns on failure: destroying a thread that is still
    // joinable ends the whole program.
    beating.join();
    ASSERT_LT(further, kNoEnd) << "the run went on past the beat";
    const WalkState dreamed = WalkState::now();
    // The length of the run is known only now, so the single feeds are made afterwards, from the
    // saved start.
    EXPECT_TRUE(dreamed == single_zero_feeds(start, uint64_t{further} + 1)) << "seed " << seed;
  }
}

}  // namespace
