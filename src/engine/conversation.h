// The reply generator: every character of the question is fed to the bit
// memory, and what the memory gives back picks the reply's character from
// the character table.
#pragma once
#include <cstdint>

constexpr int QUESTION_SIZE = 81;   // 80 characters and a NUL
constexpr int REPLY_SIZE = 80;      // 79 characters and a NUL
constexpr int QUESTION_LIMIT = 39;  // padded (2n) plus NUL fits the 81-byte buffer
static_assert(2 * QUESTION_LIMIT + 1 <= QUESTION_SIZE,
              "a question padded to twice its length must fit its buffer");

extern uint8_t char_table[259];

void compose_reply(const char* question, char* reply);

// What a question came to.
enum class Answer {
  NONE,   // nothing was asked (an empty question): no reply, nothing learned
  REPLY,  // the reply is in the reply buffer, with its full stop
  BYE,    // the question begins with BYE: the conversation ends, nothing learned
};
// One turn of the conversation, whichever front end asks: the question (a
// QUESTION_SIZE buffer) is cut to QUESTION_LIMIT characters, padded with as
// many blanks, tested for BYE and answered into reply (a REPLY_SIZE buffer),
// trimmed and ended with a full stop. The question is left with its own text,
// as the next question starts from it.
Answer answer_question(char* question, char* reply);
// Whether a reply is said aloud with SPEAKER on: one that is only the full
// stop is never spoken.
bool reply_is_spoken(const char* reply);
// KESTRIM.ch: the 259 bytes of the table behind the learned-file header.
void load_char_table();
// Puts this piece back as the program finds it at start.
void reset_conversation_state();
