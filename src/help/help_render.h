// Help pages drawn with their colours, shadows and reference boxes (hot spots).
#pragma once
#include <cstdint>

extern int16_t next_hotspot_slot;

void draw_help_line(int16_t i);
void redraw_help_text();
void reset_help_hotspots();
void add_help_hotspot(int16_t right, int16_t bottom, int16_t w, int16_t h);
// Puts this piece back as the program finds it at start.
void reset_help_render_state();
