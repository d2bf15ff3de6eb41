#include "platform/video_bios.h"

#include "platform/backend.h"
#include "platform/framebuffer.h"

uint8_t video_display_combination() { return platform_backend().display_available() ? 0x08 : 0x00; }

void video_set_overscan(uint8_t colour) {
  Framebuffer& fb = framebuffer();
  // The picture has sixteen colours; the border takes one of them.
  fb.border = colour & 0x0F;
  framebuffer_touch();
}
