// The mouse pointer: found once at start-up, hidden while the screen is drawn
// under it, read in the program's coordinates (counted from 1).
#pragma once
#include <cstdint>

extern int16_t mouse_present;  // -1 once a driver was found

void mouse_reset();
void mouse_show();
void mouse_hide();
void mouse_set_range(int16_t top, int16_t left, int16_t bottom, int16_t right);
void mouse_read(int16_t* y, int16_t* x, int16_t* left, int16_t* right);
// Puts this piece back as the program finds it at start.
void reset_mouse_state();
