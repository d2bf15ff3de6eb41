// Placeholder until this piece of the program is written.
#include "input/keyboard.h"
#include <cstdlib>
int16_t help_open{};
int32_t last_clock_update{};
int16_t mouse_present{};

uint8_t poll_key(uint16_t* key) { return {}; }
int16_t any_key_pressed() { return {}; }
void mouse_reset() {  }
void mouse_show() {  }
void mouse_hide() {  }
void mouse_set_range(int16_t top, int16_t left, int16_t bottom, int16_t right) {  }
void mouse_read(int16_t* y, int16_t* x, int16_t* left, int16_t* right) {  }
void update_clock() {  }
void beep(int16_t frequency, int16_t ms) {  }
