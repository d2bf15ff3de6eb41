// The question prompt of the input window.
#pragma once
#include <cstdint>

// The line editor in the input window, with WORD inserting the look word and
// LOOK opening the dictionary; returns KEY_ENTER once a question that is not
// empty is entered.
uint8_t question_input(char* question);
