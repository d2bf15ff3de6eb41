// The C library's pseudo-random pair as the welcome's star field needs it:
// state = state * 22695477 + 1 (mod 2^32), result bits 16..30 (0..32767).
#pragma once

void dos_srand(unsigned seed);
int dos_rand();
