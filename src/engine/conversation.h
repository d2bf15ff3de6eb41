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
// KESTRIM.ch: the 259 bytes of the table behind the learned-file header.
void load_char_table();
// Puts this piece back as the program finds it at start.
void reset_conversation_state();
