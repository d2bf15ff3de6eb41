// The reply generator and the conversation loop.
#include "engine/conversation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "common/key_codes.h"
#include "engine/bit_memory.h"
#include "platform/backend/headless/headless.h"
#include "platform/framebuffer.h"
#include "shell/conversation_loop.h"
#include "shell/shell.h"
#include "support/test_env.h"
#include "ui/window_table.h"

namespace {

// The entries of char_table that one reply changed: index to new value.
std::map<int, uint8_t> ask(const std::string& question, std::string* reply) {
  uint8_t before[259];
  std::memcpy(before, char_table, sizeof before);
  const std::string padded = question + std::string(question.size(), ' ');
  char out[80];
  compose_reply(padded.c_str(), out);
  *reply = out;
  std::map<int, uint8_t> changed;
  for (int i = 0; i < 259; ++i)
    if (char_table[i] != before[i]) changed[i] = char_table[i];
  return changed;
}

TEST(ComposeReply, WorkedSequenceFromAFreshState) {
  headless::install();
  struct Step {
    const char* question;
    std::map<int, uint8_t> sums;  // the sums of the characters and what was stored there
    const char* reply;
  };
  const Step steps[] = {
      {"A", {{16, 'A'}, {46, ' '}}, ""},
      {"A", {{38, 'A'}, {37, ' '}}, ""},
      {"HI", {{44, 'H'}, {42, 'I'}, {41, ' '}, {35, ' '}}, ""},
      // Entry 44 still holds the H of the question before; entry 54 is empty
      // and ends the reply there, though the other characters are learned.
      {"HI", {{54, 'I'}, {56, ' '}, {52, ' '}}, "H"},
  };
  for (const Step& s : steps) {
    std::string reply;
    EXPECT_EQ(ask(s.question, &reply), s.sums) << s.question;
    EXPECT_EQ(reply, s.reply) << s.question;
  }
  EXPECT_EQ(char_table[44], 'H');
}

TEST(ComposeReply, VowelRuleAppliesToWhatIsLearned) {
  headless::install();
  std::string reply;
  const auto changed = ask("hEllo", &reply);
  std::string stored;
  for (const auto& [sum, c] : changed) stored += static_cast<char>(c);
  EXPECT_EQ(stored.find_first_of("hl"), std::string::npos);
  EXPECT_NE(stored.find('H'), std::string::npos);
  EXPECT_NE(stored.find('E'), std::string::npos);
  EXPECT_NE(stored.find('o'), std::string::npos);
}

TEST(ComposeReply, CodesFromTheUpperHalfFeedOnlyZeros) {
  headless::install();
  char reply[80];
  compose_reply("\x80", reply);
  uint16_t after_128[16384];
  std::memcpy(after_128, bit_memory, sizeof after_128);
  const int32_t cursor = memory_cursor;

  headless::install();
  compose_reply("\xE9", reply);
  EXPECT_EQ(std::memcmp(after_128, bit_memory, sizeof after_128), 0);
  EXPECT_EQ(memory_cursor, cursor);
}

TEST(ComposeReply, AnOverlongQuestionIsCutAtTheReplyBuffer) {
  headless::install();
  // Fill the table so that every reply character is a real one.
  for (auto& c : char_table) c = 'X';
  const std::string question(200, 'B');
  struct {
    char reply[80];
    char guard[16];
  } out;
  std::memset(out.guard, 0x5A, sizeof out.guard);
  compose_reply(question.c_str(), out.reply);
  EXPECT_EQ(std::strlen(out.reply), 79u);
  for (char g : out.guard) EXPECT_EQ(g, 0x5A);
}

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
