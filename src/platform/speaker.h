// The PC speaker: a square-wave tone until nosound.
#pragma once
#include <cstdint>

void sound(unsigned frequency);
void nosound();
// A tone of frequency Hz for ms milliseconds; 0 Hz is silence.
void beep(int16_t frequency, int16_t ms);
