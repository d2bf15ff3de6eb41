// KESTRIM.m0 and KESTRIM.ch: formats, readers, writers and the save of
// everything learned.
#include "engine/learned_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "common/settings.h"
#include "dict/dictionary.h"
#include "engine/bit_memory.h"
#include "engine/conversation.h"
#include "input/keyboard.h"
#include "platform/backend/headless/headless.h"
#include "platform/dos_files.h"
#include "platform/test_hooks.h"
#include "shell/shell.h"
#include "support/learned_state.h"
#include "support/test_env.h"
#include "ui/window_table.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Checks the two files that hold what was learned, byte by byte and through the program's own
// readers and writers. Each test gets a fresh directory and a set program name, fills the global
// bit memory and character table, saves, and then looks at the files or loads them back. Because
// those globals are shared, tests overwrite them between save and load, so that a match can only
// have come from disk. Later tests make the save fail, kill it midway, or carry the state over a
// restart.
struct Learned : ::testing::Test {
  TestDir dir;
  void SetUp() override {
    std::memcpy(prog_name, "KESTRIM", 8);
    init_window_table();
  }
  // Cells count from the top bit of each 16-bit word: cell 16 is word 1, mask 0x8000. The bit is
  // ORed in, so the memory must be cleared first if the cell is to stand alone.
  void set_cell(int32_t n) { bit_memory[n >> 4] |= static_cast<uint16_t>(0x8000u >> (n & 15)); }
  // The length field is given apart from the payload, so a case can state a length its data does
  // not have. The reserved bytes are copied by count, NULs included, so the pointer must have five
  // bytes behind it. The length goes low byte first: 259 is 0x0103, stored as 03 01.
  static Bytes ch_file(uint16_t len, const Bytes& payload, const char* reserved = "\0\0\0\0\0") {
    Bytes b(reserved, reserved + 5);
    b.push_back(len & 0xFF);
    b.push_back(len >> 8);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
  }
  // Fills the memory and the table with something that is not all zero.
  static void learn_something() {
    // A fixed seed with wrapping 32-bit arithmetic gives the same memory in every run.
    uint32_t v = 7;
    for (auto& w : bit_memory) w = static_cast<uint16_t>((v = v * 1664525u + 1013904223u) >> 16);
    for (int i = 0; i < 259; ++i) char_table[i] = static_cast<uint8_t>(i * 7 + 3);
  }
};

TEST_F(Learned, SavedFilesHaveTheirSizesAndHeaders) {
  learn_something();
  save_learned();
  const Bytes m0 = dir.read("KESTRIM.m0");
  const Bytes ch = dir.read("KESTRIM.ch");
  // 7 bytes of name and 16384 words of two bytes make 32775.
  ASSERT_EQ(m0.size(), 32775u);
  EXPECT_EQ(std::string(m0.begin(), m0.begin() + 7), "KESTRIM");
  // 5 reserved bytes, 2 of length and 259 entries make 266.
  ASSERT_EQ(ch.size(), 266u);
  EXPECT_EQ(ch[5], 0x03);
  EXPECT_EQ(ch[6], 0x01);
  EXPECT_TRUE(std::equal(char_table, char_table + 259, ch.begin() + 7));
  EXPECT_EQ(m0[7], bit_memory[0] & 0xFF) << "low byte first";
  EXPECT_EQ(m0[8], bit_memory[0] >> 8);
  EXPECT_EQ(autosave_ticks, 0);
  EXPECT_EQ(win_table[SLOT_SAVE_BUTTON].state, 0) << "SAVE is lit only while saving";
}

TEST_F(Learned, BitLayoutOfTheMemoryFile) {
  const struct {
    int32_t cell;
    size_t offset;
    uint8_t value;
  } cases[] = {{1, 8, 0x40}, {15, 7, 0x01}, {16, 10, 0x80}, {0x3FFFF, 32773, 0x01}};
  // Cell 16 is the top bit of word 1, whose high byte comes second: 7 + 2 + 1 = offset 10. The
  // last cell, 0x3FFFF, is the lowest bit of word 16383, in its low byte at 7 + 32766 = 32773.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    std::memset(bit_memory, 0, sizeof bit_memory);
    set_cell(c.cell);
    memory_op(0, MEMORY_SAVE);
    const Bytes m0 = dir.read("KESTRIM.m0");
    ASSERT_EQ(m0.size(), 32775u);
    for (size_t i = 7; i < m0.size(); ++i)
      ASSERT_EQ(m0[i], i == c.offset ? c.value : 0) << "offset " << i;
  }
}

TEST_F(Learned, CharTableReaderTakesOnlyWhatTheFileHolds) {
  const Bytes full(259, 'Q');
  const struct {
    const char* what;
    Bytes file;
    size_t filled;  // leading entries replaced by 'Q'
  } cases[] = {
      {"whole, any reserved bytes", ch_file(259, full, "\xff\x01zz\x80"), 259},
      {"length below 259", ch_file(100, full), 100},
      {"ends before its length", ch_file(259, Bytes(40, 'Q')), 40},
      {"length above 259", ch_file(0xFFFF, Bytes(400, 'Q')), 259},
      {"header only", ch_file(259, {}), 0},
      {"shorter than its header", Bytes{'K', 'E', 'S'}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("KESTRIM.ch", c.file);
    // The guard follows the table directly, so a reader that trusted a length of 0xFFFF would
    // spoil it.
    struct {
      uint8_t table[259];
      uint8_t guard[64];
    } into;
    std::memset(into.table, '.', sizeof into.table);
    std::memset(into.guard, 0x5A, sizeof into.guard);
    read_headed_file("KESTRIM.ch", into.table, sizeof into.table);
    for (size_t i = 0; i < 259; ++i) ASSERT_EQ(into.table[i], i < c.filled ? 'Q' : '.') << i;
    for (uint8_t g : into.guard) ASSERT_EQ(g, 0x5A);
  }
  // The overlong file once more, now through the loader that fills the real table.
  dir.write("KESTRIM.ch", ch_file(0xFFFF, Bytes(400, 'Z')));
  load_char_table();
  for (uint8_t c : char_table) ASSERT_EQ(c, 'Z');
}

TEST_F(Learned, ShortMemoryFileFillsOnlyTheLeadingWords) {
  for (auto& w : bit_memory) w = 0x1111;
  // After the name come two whole words and one odd byte: 34 12 reads as 0x1234, and AB has no
  // partner.
  Bytes m0 = {'K', 'E', 'S', 'T', 'R', 'I', 'M', 0x34, 0x12, 0x78, 0x56, 0xAB};
  dir.write("KESTRIM.m0", m0);
  memory_op(0, MEMORY_LOAD);
  EXPECT_EQ(bit_memory[0], 0x1234);
  EXPECT_EQ(bit_memory[1], 0x5678);
  EXPECT_EQ(bit_memory[2], 0x1111) << "half a word is not taken";
  EXPECT_EQ(bit_memory[16383], 0x1111);
}

TEST_F(Learned, MissingFilesAreReportedAndChangeNothing) {
  headless::clear_records();
  char_table[3] = 'K';
  bit_memory[9] = 0xBEEF;
  memory_op(0, MEMORY_LOAD);
  load_char_table();
  EXPECT_EQ(headless::stdout_text(), "FILE KESTRIM.m0 not found\nFILE KESTRIM.ch not found\n");
  EXPECT_EQ(char_table[3], 'K');
  EXPECT_EQ(bit_memory[9], 0xBEEF);
}

TEST_F(Learned, FilesNamedInAnotherCaseAreReadAndReplacedInPlace) {
  learn_something();
  save_learned();
  std::filesystem::rename(dir.file("KESTRIM.m0"), dir.file("kestrim.M0"));
  std::filesystem::rename(dir.file("KESTRIM.ch"), dir.file("Kestrim.CH"));
  std::vector<uint16_t> memory(bit_memory, bit_memory + 16384);
  std::memset(bit_memory, 0, sizeof bit_memory);
  memory_op(0, MEMORY_LOAD);
  EXPECT_TRUE(std::equal(memory.begin(), memory.end(), bit_memory));

  // One changed entry tells the new save from the old file, whose first entry was 3.
  char_table[0] = '!';
  save_learned();
  EXPECT_FALSE(std::filesystem::exists(dir.file("KESTRIM.m0")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("KESTRIM.ch")));
  EXPECT_EQ(dir.read("Kestrim.CH")[7], '!');
}

TEST_F(Learned, SaveOnAFullDiskLeavesTheOldFilesWhole) {
  learn_something();
  save_learned();
  const Bytes m0 = dir.read("KESTRIM.m0"), ch = dir.read("KESTRIM.ch");
  // Memory and table now differ from the files, so any byte that got through would show.
  std::memset(bit_memory, 0, sizeof bit_memory);
  std::memset(char_table, 0, sizeof char_table);
  headless::clear_records();
  dos_files_fail_writes(true);
  save_learned();
  dos_files_fail_writes(false);
  EXPECT_EQ(headless::stdout_text(), "FILE KESTRIM.m0 not found\nFILE KESTRIM.ch not found\n");
  EXPECT_EQ(dir.read("KESTRIM.m0"), m0);
  EXPECT_EQ(dir.read("KESTRIM.ch"), ch);
  EXPECT_EQ(win_table[SLOT_SAVE_BUTTON].state, 0);
}

TEST_F(Learned, SaveIntoAReadOnlyDirectoryLeavesTheOldFilesWhole) {
  learn_something();
  save_learned();
  const Bytes m0 = dir.read("KESTRIM.m0"), ch = dir.read("KESTRIM.ch");
  std::memset(char_table, 0, sizeof char_table);
  chmod(dir.path.c_str(), 0555);
  // The superuser writes anywhere; the save runs as nobody then.
  const pid_t child = fork();
  // Giving up root cannot be undone, so a child does it. Exit code 3 means the user could not be
  // changed, 4 that the reports were not the expected ones.
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
    headless::clear_records();
    save_learned();
    const bool reported =
        headless::stdout_text() == "FILE KESTRIM.m0 not found\nFILE KESTRIM.ch not found\n";
    _exit(reported ? 0 : 4);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Write permission comes back before the assertions, since a failing ASSERT leaves the test at
  // once.
  chmod(dir.path.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "both files reported as not writable";
  EXPECT_EQ(dir.read("KESTRIM.m0"), m0);
  EXPECT_EQ(dir.read("KESTRIM.ch"), ch);
}

TEST_F(Learned, ASaveKilledMidwayLeavesTheOldOrTheNewFile) {
  // A child saves two alternating memories as fast as it can; it is killed at
  // odd moments, and each time the file must be one of them whole. It tells
  // once its first save is whole, so that every kill falls among the saves
  // that follow, however slow the machine.
  for (int round = 0; round < 12; ++round) {
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child loops for ever; this ends it should the test process die first.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      close(started[0]);
      // The fill alternates between 0x0000 and 0xFFFF, so a whole file repeats a single byte and a
      // mixture of two saves shows.
      for (uint16_t fill = 0;; fill = static_cast<uint16_t>(~fill)) {
        for (auto& w : bit_memory) w = fill;
        memory_op(0, MEMORY_SAVE);
        if (fill == 0 && started[1] >= 0) {
          if (write(started[1], "s", 1) != 1 || close(started[1]) != 0) _exit(3);
          started[1] = -1;
        }
      }
    }
    // With the parent's write end closed, a child that dies before its first save makes the read
    // return 0 instead of blocking.
    close(started[1]);
    char byte = 0;
    ASSERT_EQ(read(started[0], &byte, 1), 1) << "the first save of round " << round;
    close(started[0]);
    // The delays run from 0 to 18.7 ms in steps of 1.7 ms.
    usleep(static_cast<useconds_t>(round * 1700));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    const Bytes m0 = dir.read("KESTRIM.m0");
    ASSERT_EQ(m0.size(), 32775u) << "round " << round;
    const unsigned char first = m0[7];
    ASSERT_TRUE(first == 0x00 || first == 0xFF);
    for (size_t i = 7; i < m0.size(); ++i) ASSERT_EQ(m0[i], first) << "torn at " << i;
  }
}

TEST_F(Learned, TheDictionaryIndexIsWrittenOnlyWhenChanged) {
  std::filesystem::remove(dir.file("kestrim.ind"));
  dict_dirty = 0;
  save_learned();
  EXPECT_FALSE(dir.exists("kestrim.ind"));
  EXPECT_TRUE(dir.exists("KESTRIM.m0"));
  EXPECT_TRUE(dir.exists("KESTRIM.ch"));

  // The flag is raised by hand with no word stored: it alone decides whether the index is written.
  dict_dirty = 1;
  save_learned();
  EXPECT_TRUE(dir.exists("kestrim.ind"));
  EXPECT_EQ(dict_dirty, 0);
}

TEST_F(Learned, SaveAndRestartRestoreEverythingButTheWalk) {
  // The first run learns and says goodbye; the second starts afresh.
  learn_something();
  for (int i = 0; i < 1000; ++i) memory_op(i % 3 == 0, 1);
  EXPECT_EQ(run_piece([] { goodbye(); }), 1);
  // Taken after the goodbye, so it includes whatever that did to the learned state.
  const LearnedState first_run = learned_state_now();

  headless::install();
  std::memcpy(prog_name, "KESTRIM", 8);
  memory_op(0, MEMORY_LOAD);
  load_char_table();
  EXPECT_TRUE(holds_learned_state(first_run));
  // The memory file has room for the name and the cells alone, so the walk begins again at cell 1
  // with a last output of 0.
  EXPECT_EQ(memory_cursor, 1);
  EXPECT_EQ(last_bit, 0);
}

}  // namespace
