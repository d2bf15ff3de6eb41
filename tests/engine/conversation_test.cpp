// The reply generator.
#include "engine/conversation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/key_codes.h"
#include "engine/bit_memory.h"
#include "platform/backend/headless/headless.h"
#include "platform/framebuffer.h"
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

}  // namespace
