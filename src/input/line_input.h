// The line editor and the command keys of the main screen.
#pragma once
#include <cstdint>

extern int16_t left_down, right_down, left_was_up;

uint8_t line_input_step(char* text, uint16_t* key, int16_t window);
uint8_t wait_key(uint16_t* key);
uint8_t mouse_hit_test(uint16_t* key);

// Pointed at the program's own functions (shell/hooks.cpp), by default
// doing nothing: what every key the editor waits through does
// (F1, F3, F4, F5 and F7 are commands; the others do nothing), and what a
// click on the title bar and on the small box beside "HO OM" starts.
extern void (*on_command_key)(uint16_t key);
extern void (*on_title_bar)();
extern void (*on_farewell_box)();
// Puts this piece back as the program finds it at start.
void reset_line_input_state();
