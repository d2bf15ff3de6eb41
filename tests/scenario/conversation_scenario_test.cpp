// Whole runs of the program on the headless machine: keys in; screen, files,
// standard output and exit code out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/key_codes.h"
#include "engine/bit_memory.h"
#include "engine/conversation.h"
#include "platform/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/platform.h"
#include "support/learned_state.h"
#include "support/test_env.h"

namespace {

const char* const kFreshStart = "FILE KESTRIM.m0 not found\nFILE KESTRIM.ch not found\n";
const char* const kLastLine = "End KESTRIM  program\n";

// The welcome's twinkling waits for a key; a digit ends it and is typed nowhere.
void end_welcome() { headless::keys("1"); }

int reply_pixels() {
  int n = 0;
  for (int y = 54; y < 53 + 146; ++y)
    for (int x = 201; x < 200 + 420; ++x) n += headless::pixel(x, y) == 11;
  return n;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Scenario, FreshDirectoryQuestionsRepliesAndSave) {
  TestDir dir;
  end_welcome();
  // A, A again (Enter sends the line left in place), then HI twice: the last
  // reply is H and its full stop.
  headless::keys("A\r\r");
  headless::key(KEY_ESC);
  headless::keys("HI\r");
  headless::wait_ms(50);
  headless::keys("\r");
  headless::ext_key(scan::F3);
  EXPECT_EQ(run_program(), kPieceScriptExhausted);

  EXPECT_EQ(headless::stdout_text(), kFreshStart) << "reported in text mode, nothing after";
  EXPECT_EQ(char_table[44], 'H');
  EXPECT_GT(reply_pixels(), 0) << "replies are drawn in colour 11";

  const auto m0 = dir.read("KESTRIM.m0");
  const auto ch = dir.read("KESTRIM.ch");
  ASSERT_EQ(m0.size(), 32775u);
  ASSERT_EQ(ch.size(), 266u);
  EXPECT_EQ(std::memcmp(ch.data() + 7, char_table, 259), 0);
  for (int i = 0; i < 16384; ++i)
    ASSERT_EQ(m0[7 + 2 * i] | (m0[8 + 2 * i] << 8), bit_memory[i]) << "word " << i;
}

// Runs the program afresh and brings back the number of colour-11 pixels it
// left in the conversation window.
int reply_pixels_of_run(const char* questions) {
  TestDir dir;
  end_welcome();
  headless::keys(questions);
  return run_program() == kPieceScriptExhausted ? reply_pixels() : -1;
}

TEST(Scenario, TheReplyHIsDrawnInTheConversationWindow) {
  // A, A, HI give full stops only; HI once more gives H and a full stop.
  const int stops = reply_pixels_of_run("A\r\r\x1bHI\r");
  const int with_h = reply_pixels_of_run("A\r\r\x1bHI\r\r");
  ASSERT_GT(stops, 0);
  EXPECT_GT(with_h, stops + 10);
}

TEST(Scenario, EveryNormalEndSavesAndSaysGoodbyeLast) {
  const struct {
    const char* what;
    void (*script)();
  } ends[] = {
      {"BYE", [] { headless::keys("HELLO\r\x1b  Bye now\r"); }},
      {"F7",
       [] {
         headless::keys("HELLO\rWHO");
         headless::ext_key(scan::F7);
       }},
      {"EXIT button",
       [] {
         headless::keys("HELLO\r");
         headless::click(520, 382);
       }},
  };
  for (const auto& e : ends) {
    SCOPED_TRACE(e.what);
    TestDir dir;
    end_welcome();
    e.script();
    EXPECT_EQ(run_program(), 1);
    EXPECT_TRUE(ends_with(headless::stdout_text(), kLastLine)) << headless::stdout_text();
    EXPECT_EQ(dir.read("KESTRIM.m0").size(), 32775u);
    EXPECT_EQ(dir.read("KESTRIM.ch").size(), 266u);
  }
}

TEST(Scenario, ATerminationSignalEndsThroughGoodbye) {
  TestDir dir;
  platform_install_signal_handlers();
  end_welcome();
  headless::keys("HELLO\r");
  raise(SIGTERM);
  EXPECT_EQ(run_program(), 1);
  EXPECT_TRUE(ends_with(headless::stdout_text(), kLastLine));
  EXPECT_EQ(dir.read("KESTRIM.m0").size(), 32775u);
  platform_clear_quit();
}

TEST(Scenario, SleepFeedsTheMemoryAndSwallowsItsKey) {
  TestDir dir;
  end_welcome();
  headless::keys("HI");
  headless::ext_key(scan::F5);
  headless::wait_ms(300);
  headless::keys("X\r");
  EXPECT_EQ(run_program(), kPieceScriptExhausted);
  bool typed_x = false;
  for (uint8_t c : char_table) typed_x |= c == 'X';
  EXPECT_FALSE(typed_x) << "the key that ended the sleep is not typed";
  bool typed_h = false, typed_i = false;
  for (uint8_t c : char_table) typed_h |= c == 'H', typed_i |= c == 'I';
  EXPECT_TRUE(typed_h && typed_i) << "the question was answered after the sleep";
}

TEST(Scenario, AClickDuringSleepDoesNotActLaterWhereThePointerHasGone) {
  TestDir dir;
  end_welcome();
  headless::ext_key(scan::F5);
  headless::wait_ms(100);
  // A click on the bare background while dreaming, the pointer then left on
  // EXIT, and a key to wake up: the program goes on with the next question.
  headless::click(160, 45);
  headless::mouse(560, 382, 0);
  headless::wait_ms(500);
  headless::keys("q");
  headless::keys("HI\r");
  EXPECT_EQ(run_program(), kPieceScriptExhausted) << headless::stdout_text();
  bool typed_h = false;
  for (uint8_t c : char_table) typed_h |= c == 'H';
  EXPECT_TRUE(typed_h) << "the question after the sleep was answered";
}

TEST(Scenario, WhatWasLearnedSurvivesARestartByteForByte) {
  TestDir dir;
  // The first run learns and says BYE; the second starts afresh in the same
  // directory.
  end_welcome();
  headless::keys(
      "A\r\rHOW ARE YOU\r\x1b"
      "BYE\r");
  ASSERT_EQ(run_program(), 1);
  const LearnedState first_run = learned_state_now();

  headless::install();
  end_welcome();
  EXPECT_EQ(run_program(), kPieceScriptExhausted);
  EXPECT_EQ(headless::stdout_text(), "") << "both files were found";
  EXPECT_TRUE(holds_learned_state(first_run));
  EXPECT_EQ(memory_cursor, 1) << "the walk starts again at the root";
  EXPECT_EQ(last_bit, 0);
}

TEST(Scenario, TheProgramCannotStartWithoutItsScreenOrItsPicture) {
  {
    TestDir dir;
    headless::set_display_available(false);
    EXPECT_EQ(run_program(), 1);
    EXPECT_EQ(headless::stdout_text(),
              "It's neccessary VGA or MCGA adapter for correct program work \n");
  }
  TestDir dir;
  std::remove(dir.file("chip.map").c_str());
  EXPECT_EQ(run_program(), 4);
  EXPECT_EQ(
      headless::stdout_text(),
      std::string(kFreshStart) + "Verify the existence of  CHIP.MAP  file in current directory\n");
  EXPECT_FALSE(dir.exists("KESTRIM.m0")) << "nothing is saved on an error exit";
}

}  // namespace
