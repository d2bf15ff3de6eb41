// Placeholder until this piece of the program is written.
#include "platform/video_bios.h"
#include <cstdlib>

uint8_t video_display_combination() { return {}; }
void video_set_overscan(uint8_t colour) {  }
