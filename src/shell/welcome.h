// The welcome: star field, red greeting, twinkling stars, the introduction.
#pragma once
#include <cstdint>

void welcome();
// "Press any key to continue." in the system window, and spoken.
void press_any_key_prompt();
void sparkle(int16_t x, int16_t y, int16_t colour, int16_t guard, int16_t ms);
