// Placeholder until this piece of the program is written.
#include "platform/dos_clock.h"
#include <cstdlib>

int32_t clock_ticks() { return {}; }
void dos_time_of_day(int* hours, int* minutes, int* seconds) {  }
void delay(unsigned ms) {  }
