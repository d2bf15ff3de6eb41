// Placeholder until this piece of the program is written.
#include "platform/random.h"
#include <cstdlib>

void dos_srand(unsigned seed) {  }
int dos_rand() { return {}; }
