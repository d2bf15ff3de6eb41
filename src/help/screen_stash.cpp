// Placeholder until this piece of the program is written.
#include "help/screen_stash.h"
#include <cstdlib>

void screen_stash(char op, WindowRec rect) {  }
