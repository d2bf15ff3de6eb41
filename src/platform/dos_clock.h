// Time: a tick counter at 1193182 / 65536 Hz counted from program start,
// the local time of day and a millisecond delay.
#pragma once
#include <cstdint>

int32_t clock_ticks();
void dos_time_of_day(int* hours, int* minutes, int* seconds);
// Waits ms milliseconds; the picture is presented while waiting.
void delay(unsigned ms);
