#include "platform/speaker.h"

#include "platform/platform.h"

void sound(unsigned frequency) {
  if (platform_backend().tone) platform_backend().tone(frequency);
}

void nosound() {
  if (platform_backend().tone) platform_backend().tone(0);
}
