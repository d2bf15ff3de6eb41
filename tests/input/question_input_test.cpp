// The question prompt: the 39-character limit, WORD's insertion of the look
// word, Esc and blank lines, and LOOK's way back to the question.
#include "shell/question_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/key_codes.h"
#include "engine/conversation.h"
#include "input/dialogs.h"
#include "main_screen_fixture.h"
#include "ui/window_table.h"

namespace {

using QuestionInputTest = MainScreenTest;

struct QuestionCase {
  const char* name;
  std::string before;  // the previous question
  const char* look;    // the look word
  // Codes as script_events takes them. The list has to end in Enter on a line that is not blank,
  // because that is what makes question_input return.
  std::vector<unsigned> events;
  std::string after;
};

// Each char widens to unsigned, so this suits plain ASCII; where char is signed, a byte above 127
// would become a huge code.
std::vector<unsigned> typed(const std::string& s) { return {s.begin(), s.end()}; }
std::vector<unsigned> operator+(std::vector<unsigned> a, const std::vector<unsigned>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(QuestionInputTest, EditingWordAndTheLimit) {
  // Both use 'a' because the editor keeps a typed lower-case vowel as it is. 37 characters leave
  // room for two more: WORD adds a space (38) and the H of HOUSE (39), and the rest is dropped.
  const std::string a39(39, 'a'), a37(37, 'a');
  const QuestionCase cases[] = {
      {"enter returns the trimmed question", "", "", typed("hi  \r"), "Hi"},
      {"the previous question is edited", "HI", "", typed("\b\by\r"), "Y"},
      {"esc empties", "OLD", "", typed("\x1bnew\r"), "NeW"},
      {"enter on blank waits on", "", "", typed("\r   \rb\r"), "B"},
      {"typing stops at the limit", "", "", typed(std::string(45, 'a') + "\r"), a39},
      {"a refused character is never kept", a39, "", typed("z\b\r"), std::string(38, 'a')},
      {"word appends after one space", "HI  ", "CaT", std::vector<unsigned>{KEY_F2} + typed("\r"),
       "HI CaT"},
      {"word twice", "HI", "CaT", {KEY_F2, KEY_F2, '\r'}, "HI CaT CaT"},
      {"word with no look word adds a space", "HI ", "",
       std::vector<unsigned>{KEY_F2} + typed("x\r"), "HI X"},
      {"word stops at the limit", a37, "HOUSE", {KEY_F2, '\r'}, a37 + " H"},
      {"word into a full question", a39, "HOUSE", {KEY_F2, '\r'}, a39},
      {"word keeps the look word's spaces", "HI", "  OX", {KEY_F2, '\r'}, "HI   OX"},
  };
  for (const QuestionCase& c : cases) {
    // The look word is global and outlives a case, so each case sets its own, even an empty one.
    std::strcpy(look_word, c.look);
    // All keys are queued before the call, which returns only once it has read its Enter.
    for (unsigned e : c.events) script_events({e});
    char question[81];
    std::strcpy(question, c.before.c_str());
    EXPECT_EQ(question_input(question), KEY_ENTER) << c.name;
    EXPECT_EQ(std::string(question), c.after) << c.name;
    EXPECT_LE(std::strlen(question), size_t(QUESTION_LIMIT)) << c.name;
    // A key left over would be read by the next case.
    EXPECT_TRUE(headless::script_empty()) << c.name;
  }
}

TEST_F(QuestionInputTest, LookWordTypedBeforeEscIsStillInsertedByWord) {
  // F6 moves typing to the look word, where c, a, t become CaT. Esc returns to the question with
  // HI intact, and F2 then appends a space and CaT.
  script_events({KEY_F6, 'c', 'a', 't', KEY_ESC, KEY_F2, KEY_ENTER});
  char question[81] = "HI";
  EXPECT_EQ(question_input(question), KEY_ENTER);
  EXPECT_STREQ(question, "HI CaT");
  EXPECT_EQ(win_table[SLOT_LOOK_BUTTON].state, 0);
  EXPECT_EQ(win_table[SLOT_WORD_BUTTON].state, 0);
}

}  // namespace
