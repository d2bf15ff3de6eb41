// The hot spots of a help page: one window record for every reference box.
#pragma once
#include <cstdint>

extern int16_t next_hotspot_slot;

void reset_help_hotspots();
// A reference box whose lower right corner is (right, bottom) inside the
// text area's margin, w by h pixels.
void add_help_hotspot(int16_t right, int16_t bottom, int16_t w, int16_t h);
// Puts this piece back as the program finds it at start.
void reset_hotspots_state();
