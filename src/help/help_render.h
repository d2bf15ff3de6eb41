// Help pages drawn with their colours, shadows and reference boxes (hot spots).
#pragma once
#include <cstdint>

void draw_help_line(int16_t i);
void redraw_help_text();
