// The commands: SAVE, which writes the dictionary's index when a word was
// stored and only then, and SLEEP, which feeds the bit memory zeros until a
// key.
#include "commands/commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/key_codes.h"
#include "common/settings.h"
#include "dict/dictionary.h"
#include "engine/bit_memory.h"
#include "engine/learned_files.h"
#include "platform/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/platform.h"
#include "platform/test_hooks.h"
#include "support/dictionary_fixture.h"
#include "support/test_env.h"
#include "support/walk_state.h"
#include "ui/window_table.h"

namespace {

using dictionary_fixture::Bytes;
using dictionary_fixture::record;
using dictionary_fixture::text;
using SaveCommand = dictionary_fixture::Dictionary;

TEST_F(SaveCommand, SaveOfAnUnchangedDictionaryWritesNoIndex) {
  files("ONE   ", record("1"));
  load_dictionary();
  lookup("ONE");
  lookup("NONE");
  EXPECT_EQ(dict_dirty, 0);
  // A save that wrote the index would bring back the file removed here.
  dos_remove("kestrim.ind");
  save_learned();
  EXPECT_FALSE(dir.exists("kestrim.ind"));
}

TEST_F(SaveCommand, SaveAfterAStoreWritesTheIndexAndReloadsIt) {
  files("ONE   ", record("1"));
  load_dictionary();
  store("TWO", "2");
  save_learned();
  EXPECT_EQ(text(dir.read("kestrim.ind")), "ONE   TWO   ");
  EXPECT_EQ(dict_dirty, 0);
}

// The SLEEP command: the bit memory fed zeros until a key.

bool cell(int32_t n) { return bit_memory[n >> 4] & (0x8000u >> (n & 15)); }

TEST(Sleep, AWaitingKeyEndsItAtOnceAndIsUsedUp) {
  TestDir dir;
  init_window_table();
  headless::ext_key(scan::F8);
  sleep_mode();
  EXPECT_EQ(memory_cursor, 1) << "nothing was fed";
  EXPECT_EQ(last_bit, 0);
  EXPECT_EQ(win_table[SLOT_SLEEP_BUTTON].state, 0);
  EXPECT_EQ(dos_direct_console_input(), -1) << "the key that ended the sleep is gone";
}

// The walk as the rules give it, apart from the program's code: a memory, its
// cursor and the last output, fed zeros one at a time.
struct ZeroFedWalk {
  std::vector<uint8_t> cells;
  int32_t cursor;
  int last;
  ZeroFedWalk() : cells(MEMORY_CELLS), cursor(memory_cursor), last(last_bit) {
    for (int32_t n = 0; n < MEMORY_CELLS; ++n) cells[n] = cell(n);
  }
  void feed_zero() {
    const int x = 0 ^ last;
    if (cursor >= MEMORY_CELLS) cursor = 1;
    last = cells[cursor];
    cells[cursor] = static_cast<uint8_t>(x);
    cursor = 2 * cursor + x;
  }
  bool same_as_program() const {
    if (cursor != memory_cursor || last != last_bit) return false;
    for (int32_t n = 0; n < MEMORY_CELLS; ++n)
      if (cells[n] != cell(n)) return false;
    return true;
  }
};

TEST(Sleep, FeedsZerosUntilAKeyButNotAClick) {
  TestDir dir;
  init_window_table();
  // One cell set on the root: sleeping feeds the output back and the memory
  // runs on.
  bit_memory[0] = 0x4000;
  ZeroFedWalk walk;
  headless::click(300, 200);
  headless::wait_ms(200);
  headless::keys("q");
  sleep_mode();
  EXPECT_EQ(win_table[SLOT_SLEEP_BUTTON].state, 0);
  EXPECT_TRUE(headless::script_empty());
  EXPECT_EQ(dos_direct_console_input(), -1);
  ASSERT_NE(memory_cursor, 1) << "the sleep fed nothing";

  // The same state must come out of some number of zero feeds.
  bool reached = false;
  for (long feeds = 1; feeds <= 50'000'000 && !reached; ++feeds) {
    walk.feed_zero();
    reached = walk.cursor == memory_cursor && walk.same_as_program();
  }
  EXPECT_TRUE(reached) << "what the sleep left is no run of zero feeds";
}

// SLEEP under the real beat of the window, its thread included, on the
// scripted machine: the key comes after as many looks as each case says, and
// what is left, on disk too, is what that many single feeds leave.
TEST(Sleep, RunsBetweenBeatsLeaveWhatSingleFeedsLeave) {
  struct Case {
    const char* what;
    uint64_t looks_before_key;
    bool by_count;
  };
  const Case cases[] = {
      {"a key at the first look", 0, false},
      {"a key before the beat starts", 300, false},
      {"a key during the runs", 1000 + 40, false},
      {"a key during the counted runs", 1000 + 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDir dir;
    init_window_table();
    learned_noise(static_cast<uint32_t>(c.looks_before_key) + 7);
    const WalkState start = WalkState::now();
    Backend beating = *platform_installed_backend();
    beating.beats = true;
    beating.beats_by_count = c.by_count;
    platform_use_backend(&beating);
    if (c.looks_before_key) headless::wait_ms(c.looks_before_key);
    headless::keys("z");
    const uint64_t dreamed_before = memory_feeds_dreamed;
    sleep_mode();
    const uint64_t feeds = memory_feeds_dreamed - dreamed_before;
    EXPECT_EQ(dos_direct_console_input(), -1) << "the key that ended the sleep is gone";
    if (c.looks_before_key == 0) {
      EXPECT_EQ(feeds, 0u);
    } else if (c.looks_before_key > 1000) {
      EXPECT_GT(feeds, c.looks_before_key) << "no run was made";
    }
    memory_op(0, MEMORY_SAVE);
    const std::vector<unsigned char> file = dir.read("KESTRIM.m0");
    const WalkState dreamed = WalkState::now();

    EXPECT_TRUE(single_zero_feeds(start, feeds) == dreamed);
    memory_op(0, MEMORY_SAVE);
    EXPECT_EQ(dir.read("KESTRIM.m0"), file);
  }
}

}  // namespace
