// Counting the colours of the headless machine's screen.
#pragma once
#include <cstdint>
#include <vector>

// Number of pixels of a colour in a screen rectangle, edges inclusive.
int count_colour(int x1, int y1, int x2, int y2, uint8_t colour);
// Number of pixels of a colour among colour numbers read off the screen.
int count_colour(const std::vector<uint8_t>& pixels, uint8_t colour);
