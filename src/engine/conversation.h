// The reply generator and the conversation loop.
#pragma once
#include <cstdint>

constexpr int QUESTION_LIMIT = 39;  // padded (2n) plus NUL fits the 81-byte buffer

extern uint8_t char_table[259];

void conversation_loop();
void compose_reply(const char* question, char* reply);
// Puts this piece back as the program finds it at start.
void reset_conversation_state();
