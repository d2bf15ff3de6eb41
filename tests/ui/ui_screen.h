// The screen as KESTRIM's start-up leaves it just before the main screen is
// drawn, and small helpers to look at parts of it.
#pragma once
#include <cstdint>
#include <vector>

// count_colour, for the pixels of a colour in a screen rectangle.
#include "support/screen_count.h"

// Graphics open, the palette entries and border the program sets, max_x and
// max_y read, the window table filled. The headless machine must be installed
// (a TestDir does that).
void open_program_screen();

// Colour numbers of a screen rectangle, edges inclusive, row by row.
std::vector<uint8_t> screen_rect(int x1, int y1, int x2, int y2);
