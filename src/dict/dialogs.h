// The question input with WORD and LOOK, the look-up dialog and the
// translation editor.
#pragma once
#include <cstdint>

extern char look_word[8];

uint8_t question_input(char* question);
void look_dialog();
void edit_translation(char* result, char* text);
