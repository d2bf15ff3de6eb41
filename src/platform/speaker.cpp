// Placeholder until this piece of the program is written.
#include "platform/speaker.h"
#include <cstdlib>

void sound(unsigned frequency) {  }
void nosound() {  }
