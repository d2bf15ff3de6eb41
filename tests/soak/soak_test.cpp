// A long run of the whole program on the headless machine: 10,000 questions
// and an hour of the virtual clock, with SLEEP and the help viewer in between.
// The heap stays flat through the second half, the automatic save fires on its
// count of clock refreshes and rewrites both learned files whole each time, and
// the files are valid at the end.
//
// The run is fed a plan step at a time from the machine's event pump, so the
// script never holds more than one step, and each step is measured when the
// program has read every key before it and waits for the next.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "common/key_codes.h"
#include "engine/learned_files.h"
#include "heap_count.h"
#include "input/keyboard.h"
#include "platform/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "support/test_env.h"

namespace {

constexpr int kQuestions = 10000;
constexpr uint64_t kHourMs = 3600ull * 1000;
constexpr int kPauses = 100;  // the clock is brought on after every 100 questions
constexpr int kSleepEvery = 500;
constexpr int kHelpEvery = 700;

const char* const kPhrases[] = {
    "HELLO",
    "WHO ARE YOU",
    "WHERE IS VELUNDRA",
    "tell me more",
    "I like the stars",
    "what do you eat",
    "DO YOU DREAM",
    "a b c d e f g",
    "why",
    "HOW FAR IS IT FROM HERE",
    "is it cold there",
    "OK",
    "what is your name",
    "THE SKY IS DARK TONIGHT",
};

struct LearnedFile {
  ino_t inode = 0;
  off_t size = -1;
};

bool header_is(const char* name, const char* want) {
  char header[7] = {};
  FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  const bool got = std::fread(header, 1, sizeof header, f) == sizeof header;
  std::fclose(f);
  return got && std::memcmp(header, want, sizeof header) == 0;
}

LearnedFile look_at(const char* name) {
  struct stat st;
  if (stat(name, &st) != 0) return {};
  return {st.st_ino, st.st_size};
}

struct Soak {
  Backend wrapped{};
  const Backend* machine = nullptr;
  int step = 0;  // questions handed to the script so far
  bool welcomed = false, done = false;
  std::vector<long long> heap;  // at the start of every question
  int16_t last_ticks = 0;
  int saves_seen = 0;
  std::vector<std::string> bad_saves;
  LearnedFile m0, ch;

  void check_save() {
    // A save renames a new file over the old one: the file is another one
    // now, and whole.
    const LearnedFile new_m0 = look_at("KESTRIM.m0"), new_ch = look_at("KESTRIM.ch");
    if (new_m0.size != 32775 || new_ch.size != 266 || new_m0.inode == m0.inode ||
        new_ch.inode == ch.inode || !header_is("KESTRIM.m0", "KESTRIM") ||
        !header_is("KESTRIM.ch", "\0\0\0\0\0\x03\x01"))
      bad_saves.push_back("save " + std::to_string(saves_seen) + " at question " +
                          std::to_string(step));
    m0 = new_m0;
    ch = new_ch;
  }

  void next_step() {
    if (!welcomed) {
      headless::keys("1");  // ends the welcome
      welcomed = true;
      return;
    }
    if (step == kQuestions) {
      headless::ext_key(scan::F7);
      done = true;
      return;
    }
    heap.push_back(heap_in_use());
    const int q = step++;
    if (q % (kQuestions / kPauses) == 0) {
      // Waiting for a question until the clock stands at its share of the hour.
      const uint64_t due = (q / (kQuestions / kPauses) + 1) * (kHourMs / kPauses);
      if (headless::now_ms() < due) headless::wait_ms(due - headless::now_ms());
    }
    if (q % kSleepEvery == kSleepEvery - 1) {
      headless::ext_key(scan::F5);
      headless::wait_ms(3000);
      headless::keys("2");  // wakes it; the key is used up
    }
    if (q % kHelpEvery == kHelpEvery - 1) {
      headless::ext_key(scan::F1);
      headless::wait_ms(2000);
      headless::keys("X");
    }
    headless::key(KEY_ESC);  // the last question stays in the line otherwise
    std::string text = kPhrases[q % std::size(kPhrases)];
    text += " " + std::to_string(q % 97);
    headless::keys(text + "\r");
  }

  void pump() {
    machine->pump();
    // The refresh that finds the count at 600 saves, and the save sets it to 0.
    if (last_ticks == 600 && autosave_ticks < last_ticks) {
      ++saves_seen;
      check_save();
    }
    last_ticks = autosave_ticks;
    if (!done && headless::script_empty() && !console_key_waiting()) next_step();
  }
};

Soak* soak = nullptr;

TEST(Soak, TenThousandQuestionsAndAnHourStayFlatAndSaveOnTheirCount) {
  TestDir dir;
  Soak run;
  run.heap.reserve(kQuestions);  // the measurement itself takes nothing during the run
  soak = &run;
  run.machine = platform_installed_backend();
  run.wrapped = *run.machine;
  run.wrapped.pump = [] { soak->pump(); };
  // The machine's record of the words shown would grow with every question;
  // the program's heap is what is measured.
  run.wrapped.shown_text = [](ShownText, const char*) {};
  platform_use_backend(&run.wrapped);
  run.m0 = look_at("KESTRIM.m0");
  run.ch = look_at("KESTRIM.ch");

  const auto start = std::chrono::steady_clock::now();
  const int code = run_program();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  platform_use_backend(run.machine);
  soak = nullptr;

  ASSERT_EQ(code, 1) << "ended through goodbye";
  ASSERT_EQ(run.step, kQuestions);
  std::printf(
      "%d questions in %.1f s of real time (%.0f a second), %.0f s of virtual time, "
      "%d automatic saves\n",
      kQuestions, seconds, kQuestions / seconds, headless::now_ms() / 1000.0, run.saves_seen);
  EXPECT_GE(headless::now_ms(), kHourMs);

  // About one save every 627 s of polling (601 refreshes of 19 ticks each),
  // counting the wait before the first question; goodbye saves once more,
  // outside the count.
  EXPECT_GE(run.saves_seen, 5);
  EXPECT_LE(run.saves_seen, 6);
  EXPECT_TRUE(run.bad_saves.empty()) << run.bad_saves.front();

  // Flat. Between two keys the heap holds only what lasts the whole run and
  // the queues of the console and of the script, which take and give back a
  // block of a few hundred bytes as they fill and empty. Their lowest level
  // must not rise from the second quarter to the last tenth, which catches
  // any leak per question, per save, per sleep or per visit to the help
  // viewer; and the highest must stay within a few blocks of the queues.
  ASSERT_EQ(run.heap.size(), size_t(kQuestions));
  const auto lowest = [&](int from, int to) {
    return *std::min_element(run.heap.begin() + from, run.heap.begin() + to);
  };
  const auto highest = [&](int from, int to) {
    return *std::max_element(run.heap.begin() + from, run.heap.begin() + to);
  };
  const long long settled_low = lowest(kQuestions / 4, kQuestions / 2);
  const long long final_low = lowest(kQuestions * 9 / 10, kQuestions);
  EXPECT_LE(final_low, settled_low) << "the heap grew by " << final_low - settled_low << " bytes";
  const long long settled_high = highest(kQuestions / 4, kQuestions / 2);
  const long long later_high = highest(kQuestions / 2, kQuestions);
  EXPECT_LE(later_high, settled_high + 4096);

  const auto m0 = dir.read("KESTRIM.m0");
  const auto ch = dir.read("KESTRIM.ch");
  ASSERT_EQ(m0.size(), 32775u);
  ASSERT_EQ(ch.size(), 266u);
  EXPECT_EQ(std::string(m0.begin(), m0.begin() + 7), "KESTRIM");
  EXPECT_EQ(ch[5], 0x03);
  EXPECT_EQ(ch[6], 0x01);
  EXPECT_FALSE(dir.exists("$.TMP")) << "the help viewer put the screen back";
}

}  // namespace
