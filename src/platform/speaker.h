// The PC speaker: a square-wave tone until nosound.
#pragma once

void sound(unsigned frequency);
void nosound();
