// :sleep in kestrim-text is SLEEP: the memory dreams on its own output (feeds
// of 0) until the next line comes, which it uses up; the character table is
// left as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/bit_memory.h"
#include "support/test_env.h"
#include "support/walk_state.h"
#include "text/text_harness.h"

namespace {

std::string memory_file(const WalkState& state) {
  std::string file = "KESTRIM";
  for (uint16_t w : state.words) {
    file += static_cast<char>(w & 0xFF);
    file += static_cast<char>(w >> 8);
  }
  return file;
}

std::vector<uint16_t> words_of(const std::string& file) {
  std::vector<uint16_t> words;
  for (size_t i = 7; i + 1 < file.size(); i += 2)
    words.push_back(static_cast<uint16_t>(static_cast<unsigned char>(file[i]) |
                                          static_cast<unsigned char>(file[i + 1]) << 8));
  return words;
}

// The number of single zero feeds from `from` after which the memory holds
// `target`, looked for up to `most` feeds; -1 when none gives it. Each feed
// changes one word at most, so the words that differ are counted as it goes.
int64_t feeds_to(const WalkState& from, const std::vector<uint16_t>& target, int64_t most) {
  from.restore();
  int64_t differ = 0;
  for (size_t i = 0; i < target.size(); ++i) differ += bit_memory[i] != target[i];
  for (int64_t n = 1; n <= most; ++n) {
    const int32_t cell = memory_cursor >= MEMORY_CELLS ? 1 : memory_cursor;
    const size_t w = static_cast<size_t>(cell >> 4);
    const bool was = bit_memory[w] != target[w];
    memory_op(0, MEMORY_FEED);
    differ += (bit_memory[w] != target[w]) - was;
    if (differ == 0) return n;
  }
  return -1;
}

TEST(TextSleep, TheMemoryIsWhatZeroFeedsGiveAndTheTableStays) {
  TestDir dir;
  learned_noise(1958);
  memory_cursor = 1;
  last_bit = 0;
  const WalkState before = WalkState::now();
  dir.write("KESTRIM.m0", memory_file(before));
  std::string table(7, '\0');
  table[5] = 3;  // 259 bytes: 0x0103
  table[6] = 1;
  for (int i = 0; i < 259; ++i) table += static_cast<char>('A' + i % 26);
  dir.write("KESTRIM.ch", table);

  // The line after :sleep wakes it and is used up: it asks nothing.
  const text::Result r = text::run(dir.path, ":sleep\nHELLO\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "") << "the waking line is no question";
  const std::string after = text::read_file(dir.file("KESTRIM.m0"));
  ASSERT_EQ(after.size(), 32775u);
  ASSERT_NE(after, memory_file(before)) << "the memory dreamed";
  EXPECT_GT(feeds_to(before, words_of(after), int64_t(1) << 26), 0);
  EXPECT_EQ(text::read_file(dir.file("KESTRIM.ch")), table);
}

TEST(TextSleep, AtATerminalItSleepsUntilEnter) {
  TestDir dir;
  text::Options tty;
  tty.tty = true;
  text::Process p(dir.path, tty);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.wait_output_holds("> ")) << p.out();
  ASSERT_TRUE(p.write(":sleep\r"));
  ASSERT_TRUE(p.wait_output_holds("press Enter to wake it")) << p.out();
  const size_t asleep = p.out().size();
  ASSERT_TRUE(p.write("\r"));
  ASSERT_TRUE(p.wait_output([asleep](const std::string& out) {
    return out.find("> ", asleep) != std::string::npos;
  })) << p.out();
  ASSERT_TRUE(p.write("bye\r"));
  EXPECT_EQ(p.wait_exit(), 0) << p.out();
  EXPECT_TRUE(dir.exists("KESTRIM.m0"));
}

}  // namespace
