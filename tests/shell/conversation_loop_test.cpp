// The conversation loop.
#include "shell/conversation_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "common/key_codes.h"
#include "engine/bit_memory.h"
#include "engine/conversation.h"
#include "platform/backend/headless/headless.h"
#include "platform/framebuffer.h"
#include "shell/conversation_loop.h"
#include "shell/shell.h"
#include "support/test_env.h"
#include "ui/window_table.h"

namespace {

// The loop on the headless machine: the first key is a digit, which ends the
// welcome or, where none runs, is refused by the line editor.
struct Loop : ::testing::Test {
  TestDir dir;
  void SetUp() override {
    init_window_table();
    headless::keys("1");
  }
  // True when the loop returned, false when it kept waiting for a question.
  bool ends_on(const std::string& typed) {
    headless::keys(typed + "\r");
    headless::set_idle_limit_ms(3000);
    try {
      conversation_loop();
      return true;
    } catch (const headless::ScriptExhausted&) {
      return false;
    }
  }
};

TEST_F(Loop, ByeEndsTheConversationWithoutLearningIt) {
  const struct {
    const char* typed;
    bool ends;
  } cases[] = {{"bye", true},      {"Bye now", true}, {"BYEBYE", true}, {"   bye", true},
               {"goodbye", false}, {"by", false},     {"b ye", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TestDir fresh;
    init_window_table();
    headless::keys("1");
    EXPECT_EQ(ends_on(c.typed), c.ends);
    if (c.ends) {
      EXPECT_EQ(memory_cursor, 1);
      const uint8_t zeros[259]{};
      EXPECT_EQ(std::memcmp(char_table, zeros, sizeof zeros), 0);
      // The activity colour stays lit after the farewell question.
      const Rgb63 red = framebuffer().palette[5];
      EXPECT_EQ(red.r, 63);
      EXPECT_EQ(red.g, 0);
    } else {
      EXPECT_NE(memory_cursor, 1) << "an ordinary question is learned";
    }
  }
}

TEST_F(Loop, TheQuestionStaysInTheInputLineForTheNext) {
  // Enter alone sends the question left in the line again: HI three times.
  headless::keys("HI\r\r");
  EXPECT_FALSE(ends_on(""));
  EXPECT_EQ(framebuffer().palette[5].r, 0) << "waiting again: the activity colour is black";

  uint8_t table[259];
  std::memcpy(table, char_table, sizeof table);
  std::vector<uint16_t> memory(bit_memory, bit_memory + 16384);
  headless::install();
  char reply[80];
  for (int i = 0; i < 3; ++i) compose_reply("HI  ", reply);
  EXPECT_EQ(std::memcmp(table, char_table, sizeof table), 0);
  EXPECT_TRUE(std::equal(memory.begin(), memory.end(), bit_memory));
}

}  // namespace
