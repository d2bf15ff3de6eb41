#include "platform/speaker.h"

#include "platform/backend.h"
#include "platform/dos_clock.h"

void sound(unsigned frequency) { platform_backend().tone(frequency); }

void nosound() { platform_backend().tone(0); }

void beep(int16_t frequency, int16_t ms) {
  sound(frequency > 0 ? static_cast<unsigned>(frequency) : 0u);
  // A negative duration would become a wait of weeks.
  delay(ms > 0 ? static_cast<unsigned>(ms) : 0u);
  nosound();
}
