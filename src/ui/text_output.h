// Running text in windows and the system message log.
#pragma once
#include <cstdint>

#include "ui/window_table.h"

extern int16_t log_y, log_last_y;

// How print_in_window sets out its text.
constexpr int16_t PRINT_GREETING = -1;  // red, in the large font, from the window's text origin
constexpr int16_t PRINT_REPLY = 1;      // cyan, below the window's text scrolled up one line
constexpr int16_t PRINT_AS_SET = 2;     // in the colour and style already set, at (x, y)

void print_in_window(const char* text, WindowRec rec, int16_t mode, int16_t y, int16_t x);
void system_message(const char* text);
// Puts this piece back as the program finds it at start.
void reset_text_output_state();
