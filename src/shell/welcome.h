// The welcome: star field, red greeting, twinkling stars, the introduction.
#pragma once
#include <cstdint>

void welcome();
void sparkle(int16_t x, int16_t y, int16_t colour, int16_t guard, int16_t ms);
