#include "engine/conversation.h"

#include <cstring>

#include "common/strings.h"
#include "dict/dialogs.h"
#include "engine/bit_memory.h"
#include "engine/speech.h"
#include "platform/bgi.h"
#include "shell/welcome.h"
#include "ui/text_output.h"
#include "ui/window_table.h"

namespace {

constexpr int QUESTION_SIZE = 81;  // 80 characters and a NUL
constexpr int REPLY_SIZE = 80;     // 79 characters and a NUL
constexpr int16_t REPLY_MODE = 1;
constexpr int FEEDS_PER_CHARACTER = 258;

// The activity colour: black while the program waits, red while it answers.
void activity_colour(int red) { setrgbpalette(5, red, 0, 0); }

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
    for (int k = 0; k < FEEDS_PER_CHARACTER; ++k) sum += memory_op(level > k ? 1 : 0, 1);
    reply[j] = static_cast<char>(char_table[sum]);
    char_table[sum] = c;
  }
  reply[j] = '\0';
}

void conversation_loop() {
  static char question[QUESTION_SIZE];
  static char reply[REPLY_SIZE];
  welcome();
  question[0] = '\0';
  for (;;) {
    activity_colour(0);
    question_input(question);
    trim_right(question);
    int n = static_cast<int>(std::strlen(question));
    // Doubled by the padding below, the question must still fit its buffer.
    if (n > QUESTION_LIMIT) {
      question[QUESTION_LIMIT] = '\0';
      n = QUESTION_LIMIT;
    }
    activity_colour(63);
    std::memset(question + n, ' ', n);
    question[2 * n] = '\0';
    if (says_bye(question)) return;
    if (n == 0) continue;

    compose_reply(question, reply);
    trim_right(reply);
    trim_left(reply);
    std::strcat(reply, ".");
    print_in_window(reply, win_table[SLOT_CONVERSATION], REPLY_MODE, 0, 5);
    // A reply that is only the full stop is never spoken.
    if (win_table[SLOT_SPEAKER_BUTTON].state == 1 && reply[0] != '.') spell_out(reply);
    reply[0] = '\0';
    trim_right(question);
  }
}

void reset_conversation_state() { std::memset(char_table, 0, sizeof char_table); }
