// Help pages drawn with their colours, shadows and reference boxes (hot spots).
#pragma once
#include <cstdint>

void draw_help_line(int16_t i);
void redraw_help_text();
// Tells a reader which reference of the page is selected: the n-th (from 0)
// in the page's order, as the last redraw found its words. Nothing for a
// reference the keys cannot reach.
void say_help_reference(int16_t n);
// Puts this piece back as the program finds it at start.
void reset_help_render_state();
