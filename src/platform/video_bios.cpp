#include "platform/video_bios.h"

#include "platform/framebuffer.h"
#include "platform/platform.h"

uint8_t video_display_combination() {
  const Backend& backend = platform_backend();
  const bool display = backend.display_available ? backend.display_available() : true;
  return display ? 0x08 : 0x00;
}

void video_set_overscan(uint8_t colour) {
  Framebuffer& fb = framebuffer();
  // The picture has sixteen colours; the border takes one of them.
  fb.border = colour & 0x0F;
  framebuffer_touch();
}
