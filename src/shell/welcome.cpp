// Placeholder until this piece of the program is written.
#include "shell/welcome.h"
#include <cstdlib>

void welcome() {  }
void sparkle(int16_t x, int16_t y, int16_t colour, int16_t guard, int16_t ms) {  }
