// What the two picture tools share: a headless screen with the palette as
// KESTRIM sets it, the picture's place on it, and writing that place out as
// chip.map, the image block the program puts at start-up.
#pragma once
#include <cstdint>
#include <string>

#include "ui/main_screen.h"

// false with a message when graphics cannot be started.
bool open_picture_screen(std::string* error);
// The colour of the program's palette nearest to an RGB colour (0..255 each).
// The activity colour 5 is never chosen: it is black most of the time and red
// while the program answers.
uint8_t nearest_colour(int r, int g, int b);
// getimage of the picture's place, written to path; false with a message.
bool write_picture_block(const char* path, std::string* error);
