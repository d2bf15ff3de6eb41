// Placeholder until this piece of the program is written.
#include "help/help_dialog.h"
#include <cstdlib>

void layout_help_dialog(int16_t layout) {  }
void draw_help_dialog(int16_t slot) {  }
void help_dialog(char* path) {  }
