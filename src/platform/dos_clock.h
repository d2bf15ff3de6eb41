// Time: a tick counter at 1193182 / 65536 Hz counted from program start,
// the local time of day and a millisecond delay.
#pragma once
#include <cstdint>

int32_t clock_ticks();
// The first millisecond (elapsed_ms) at which clock_ticks gives tick.
uint64_t tick_start_ms(int32_t tick);
// Milliseconds since program start, as finely as the machine counts them.
uint64_t elapsed_ms();
void dos_time_of_day(int* hours, int* minutes, int* seconds);
// Waits ms milliseconds; the picture is presented while waiting.
void delay(unsigned ms);
