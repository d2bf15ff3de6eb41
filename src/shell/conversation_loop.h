// The conversation: questions read in the input window, replies shown in the
// conversation window, until BYE.
#pragma once
#include <cstdint>

void conversation_loop();
// The question prompt of the input window, with WORD and LOOK; returns
// KEY_ENTER once a question that is not empty is entered.
uint8_t question_input(char* question);
