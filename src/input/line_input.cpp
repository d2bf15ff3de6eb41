// Placeholder until this piece of the program is written.
#include "input/line_input.h"
#include <cstdlib>
int16_t left_down{}, right_down{}, left_was_up{};

uint8_t line_input_step(char* text, uint16_t* key, int16_t window) { return {}; }
uint8_t wait_key(uint16_t* key) { return {}; }
uint8_t mouse_hit_test(uint16_t* key) { return {}; }
void open_main_help() {  }
