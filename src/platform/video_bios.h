// The video BIOS: the display combination code (0x08 VGA colour when a
// display can be opened, 0x00 when not) and the border (overscan) colour.
#pragma once
#include <cstdint>

uint8_t video_display_combination();
void video_set_overscan(uint8_t colour);
