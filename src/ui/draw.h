// Drawing primitives and the nine text styles.
#pragma once
#include <cstdint>

extern int16_t line_height;

// The palette entry of the activity colour: red while the program answers or
// a button glows, black while it waits.
constexpr int ACTIVITY_COLOUR = 5;

void set_text_style(int16_t style);
int16_t draw_text(int16_t x, int16_t y, const char* text);
int16_t shadow_text(int16_t x, int16_t y, const char* text);
void measure_line_height();
void full_screen_viewport();
void draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, uint16_t pattern);
void filled_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fill, int16_t frame);
void bevel_frame(int16_t x, int16_t y, int16_t w, int16_t h, int16_t c, int16_t colour);
void inset_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void inset_char_box(int16_t x, int16_t y, int16_t* right, int16_t* bottom, int16_t n);
// Puts this piece back as the program finds it at start.
void reset_draw_state();
