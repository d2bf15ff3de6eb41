// The line editor and the command keys of the main screen.
#pragma once
#include <cstdint>

extern int16_t left_down, right_down, left_was_up;

uint8_t line_input_step(char* text, uint16_t* key, int16_t window);
uint8_t wait_key(uint16_t* key);
uint8_t mouse_hit_test(uint16_t* key);
void open_main_help();
// Puts this piece back as the program finds it at start.
void reset_line_input_state();
