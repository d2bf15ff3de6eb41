#include "platform/dos_clock.h"

#include "platform/backend.h"
#include "platform/platform.h"

uint64_t elapsed_ms() { return platform_now_ms(); }

uint64_t tick_start_ms(int32_t tick) {
  if (tick <= 0) return 0;
  // The inverse of clock_ticks, rounded up.
  return (static_cast<uint64_t>(tick) * 65536000u + 1193181u) / 1193182u;
}

int32_t clock_ticks() {
  const uint64_t ms = platform_now_ms();
  // The PC timer: 1193182 Hz divided by 65536, about 18.2 ticks a second.
  return static_cast<int32_t>(ms * 1193182u / 65536u / 1000u);
}

void dos_time_of_day(int* hours, int* minutes, int* seconds) {
  int h = 0, m = 0, s = 0;
  platform_backend().time_of_day(&h, &m, &s);
  if (hours) *hours = h;
  if (minutes) *minutes = m;
  if (seconds) *seconds = s;
}

void delay(unsigned ms) { platform_sleep_ms(ms); }
