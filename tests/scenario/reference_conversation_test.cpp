// A whole conversation with speech on, from a fresh directory, held against
// what the rules of the bit memory and the reply generator say it must give:
// every spelled reply and every byte of the learned files. The expected
// values come from an independent model of those rules (reference/model.py),
// not from a run of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "support/test_env.h"

namespace {

#include "scenario/reference/reference_conversation.inc"

constexpr char kLastWelcomePhrase[] = "input  your  questions";
constexpr char kFirstFarewellPhrase[] = "Good! bye  my friend.        Saving system data.";

std::vector<unsigned char> expected_memory_file() {
  std::vector<unsigned char> m0 = {'K', 'E', 'S', 'T', 'R', 'I', 'M'};
  m0.resize(7 + 2 * 16384, 0);
  for (const auto& [index, value] : kReferenceMemoryWords) {
    m0[7 + 2 * index] = value & 0xFF;
    m0[8 + 2 * index] = value >> 8;
  }
  return m0;
}

// What the speech command was given between the welcome and the farewell.
std::vector<std::string> spoken_replies() {
  std::vector<std::string> said;
  for (const headless::Command& c : headless::commands()) said.push_back(c.argument);
  const auto first = std::find(said.begin(), said.end(), kLastWelcomePhrase);
  const auto last = std::find(said.begin(), said.end(), kFirstFarewellPhrase);
  if (first == said.end() || last == said.end() || last < first)
    return {"(welcome or farewell missing)"};
  return std::vector<std::string>(first + 1, last);
}

TEST(ReferenceConversation, SpelledRepliesAndLearnedFilesAreExactlyTheRules) {
  TestDir dir;
  headless::keys("1");  // ends the welcome's twinkling and is typed nowhere
  for (const char* question : kReferenceQuestions) {
    headless::key(27);
    headless::keys(std::string(question) + "\r");
  }
  ASSERT_EQ(run_program({"-S"}), 1) << "the last question says BYE";

  const std::vector<std::string> expected(std::begin(kReferenceSpelled),
                                          std::end(kReferenceSpelled));
  EXPECT_EQ(spoken_replies(), expected);
  EXPECT_EQ(dir.read("KESTRIM.m0"), expected_memory_file());
  EXPECT_EQ(dir.read("KESTRIM.ch"), std::vector<unsigned char>(std::begin(kReferenceCharFile),
                                                               std::end(kReferenceCharFile)));
}

}  // namespace
