// Placeholder until this piece of the program is written.
#include "dict/dialogs.h"
#include <cstdlib>
char look_word[8]{};

uint8_t question_input(char* question) { return {}; }
void look_dialog() {  }
void edit_translation(char* result, char* text) {  }
