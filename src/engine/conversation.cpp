#include "engine/conversation.h"

#include <cstring>

#include "common/starting_state.h"
#include "common/strings.h"
#include "engine/bit_memory.h"
#include "engine/learned_files.h"
#include "platform/shown_text.h"

namespace {

constexpr int FEEDS_PER_CHARACTER = 258;

// The reply is as long as the padded question, and a full stop follows it.
static_assert(2 * QUESTION_LIMIT + 1 + 1 <= REPLY_SIZE, "a reply and its full stop must fit");

bool says_bye(const char* padded) {
  char upper[QUESTION_SIZE];
  upper_copy(upper, padded);
  trim_left(upper);
  trim_right(upper);
  return std::strncmp(upper, "BYE", 3) == 0;
}

}  // namespace

uint8_t char_table[259]{};

void compose_reply(const char* question, char* reply) {
  int j = 0;
  // The reply buffer holds 79 characters; a longer question is cut there.
  for (; question[j] != '\0' && j < REPLY_SIZE - 1; ++j) {
    const unsigned char c = apply_vowel_rule(static_cast<unsigned char>(question[j]));
    // A code from 1 to 127 is fed as that many ones, then zeros up to 258 bits;
    // the codes 128 to 255 count as negative and are fed as zeros only.
    const int level = static_cast<int8_t>(c);
    int sum = 0;
    for (int k = 0; k < FEEDS_PER_CHARACTER; ++k) sum += memory_op(level > k ? 1 : 0, MEMORY_FEED);
    reply[j] = static_cast<char>(char_table[sum]);
    char_table[sum] = c;
  }
  reply[j] = '\0';
}

Answer answer_question(char* question, char* reply) {
  trim_right(question);
  int n = static_cast<int>(std::strlen(question));
  // Doubled by the padding below, the question must still fit its buffer.
  if (n > QUESTION_LIMIT) {
    question[QUESTION_LIMIT] = '\0';
    n = QUESTION_LIMIT;
  }
  if (n > 0) show_as_text(ShownText::QUESTION, question);
  std::memset(question + n, ' ', n);
  question[2 * n] = '\0';
  if (says_bye(question)) return Answer::BYE;
  if (n == 0) return Answer::NONE;

  compose_reply(question, reply);
  trim_right(reply);
  trim_left(reply);
  std::strcat(reply, ".");
  trim_right(question);
  return Answer::REPLY;
}

bool reply_is_spoken(const char* reply) { return reply[0] != '.'; }

void load_char_table() {
  char name[16];
  learned_file_name(name, sizeof name, "ch");
  read_headed_file(name, char_table, sizeof char_table);
}

void reset_conversation_state() { std::memset(char_table, 0, sizeof char_table); }

namespace {
const StartingState conversation_start(reset_conversation_state);
}  // namespace
