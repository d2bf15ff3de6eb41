// Placeholder until this piece of the program is written.
#include "ui/window_render.h"
#include <cstdlib>

void set_text_viewport(WindowRec rec) {  }
void clear_window(WindowRec rec) {  }
void draw_window(WindowRec rec, int16_t slot, int16_t shadow) {  }
void highlight_window(int16_t slot, int16_t on) {  }
void set_button_state(int16_t slot, int16_t on) {  }
void set_button_state_quick(WindowRec rec, int16_t slot, int16_t on) {  }
void draw_button(WindowRec rec, int16_t extra) {  }
void scroll_window(WindowRec rec, int16_t step) {  }
