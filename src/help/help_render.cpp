// Placeholder until this piece of the program is written.
#include "help/help_render.h"
#include <cstdlib>
int16_t next_hotspot_slot{};

void draw_help_line(int16_t i) {  }
void redraw_help_text() {  }
void reset_help_hotspots() {  }
void add_help_hotspot(int16_t right, int16_t bottom, int16_t w, int16_t h) {  }
