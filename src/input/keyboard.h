// Keyboard, mouse, clock box and beep.
#pragma once
#include <cstdint>

extern int16_t mouse_present;      // -1 once a driver was found
extern int32_t last_clock_update;  // tick reading at the end of the last refresh
extern int16_t help_open;          // -1 while the help dialog runs

uint8_t poll_key(uint16_t* key);
int16_t any_key_pressed();
void mouse_reset();
void mouse_show();
void mouse_hide();
void mouse_set_range(int16_t top, int16_t left, int16_t bottom, int16_t right);
void mouse_read(int16_t* y, int16_t* x, int16_t* left, int16_t* right);
void update_clock();
void beep(int16_t frequency, int16_t ms);
// Puts this piece back as the program finds it at start.
void reset_keyboard_state();
