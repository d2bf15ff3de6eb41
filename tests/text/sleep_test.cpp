// :sleep in kestrim-text is SLEEP: the memory dreams on its own output (feeds
// of 0) until the next line comes, which it uses up; the character table is
// left as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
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

// The processor time the process has used so far, in milliseconds.
long cpu_ms(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t after_name = all.rfind(')');
  if (after_name == std::string::npos) return -1;
  std::istringstream fields(all.substr(after_name + 2));
  std::string field;
  long user = 0, system = 0;
  // State is the third field; user and system time the 14th and 15th.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stol(field);
    if (i == 15) system = std::stol(field);
  }
  return (user + system) * 1000 / sysconf(_SC_CLK_TCK);
}

// With no line after it, SLEEP goes on dreaming (far longer than one run
// between two looks at the input) until a signal ends it, which saves.
TEST(TextSleep, WithNoLineItDreamsOnUntilASignalEndsIt) {
  TestDir dir;
  text::Process p(dir.path);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.write("A\n:sleep\n"));
  ASSERT_TRUE(p.wait_output_holds(".\n")) << p.err();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (cpu_ms(p.pid()) < 400 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GE(cpu_ms(p.pid()), 400) << "it stopped dreaming with no line come";
  ASSERT_TRUE(p.signal(SIGTERM));
  EXPECT_EQ(p.wait_exit(), 128 + SIGTERM) << p.err();
  TestDir awake;
  ASSERT_EQ(text::run(awake.path, "A\n").exit_code, 0);
  EXPECT_NE(text::read_file(dir.file("KESTRIM.m0")), text::read_file(awake.file("KESTRIM.m0")))
      << "what it dreamed is saved";
}

}  // namespace
