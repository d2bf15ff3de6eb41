// Placeholder until this piece of the program is written.
#include "platform/mouse_driver.h"
#include <cstdlib>

int mouse_driver_reset(int* buttons) { return {}; }
void mouse_driver_show() {  }
void mouse_driver_hide() {  }
void mouse_driver_read(int* buttons, int* x, int* y) {  }
void mouse_driver_hrange(int min_x, int max_x) {  }
void mouse_driver_vrange(int min_y, int max_y) {  }
bool mouse_driver_visible() { return {}; }
void mouse_event_move(int x, int y) {  }
void mouse_event_button(int button_bit, bool down) {  }
void mouse_set_available(bool available) {  }
MouseRange mouse_driver_range() { return {}; }
