#include "platform/speaker.h"

#include "platform/dos_clock.h"
#include "platform/platform.h"

void sound(unsigned frequency) {
  if (platform_backend().tone) platform_backend().tone(frequency);
}

void nosound() {
  if (platform_backend().tone) platform_backend().tone(0);
}

void beep(int16_t frequency, int16_t ms) {
  sound(frequency > 0 ? static_cast<unsigned>(frequency) : 0u);
  // A negative duration would become a wait of weeks.
  delay(ms > 0 ? static_cast<unsigned>(ms) : 0u);
  nosound();
}
