// Placeholder until this piece of the program is written.
#include "dict/dialogs.h"
#include <cstdlib>
char look_word[8]{};

void look_dialog() {  }
void edit_translation(char* result, char* text) {  }
