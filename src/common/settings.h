// The few settings the whole program reads: its name, the -S switch and the
// screen's size once graphics is open.
#pragma once
#include <cstdint>

extern char prog_name[8];     // "KESTRIM": the base of every learned file name
extern int16_t sound_switch;  // 1 after -S: the SPEAKER button may be switched on
extern int16_t max_x, max_y;  // the largest screen coordinates
// Puts this piece back as the program finds it at start.
void reset_settings_state();
