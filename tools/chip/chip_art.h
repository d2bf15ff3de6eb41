// KESTRIM's own picture for the main screen: the visitor from Velundra, a
// chip with a curious face, floating in space. Painted as colour numbers of
// the program's palette, 155 x 157 pixels.
#pragma once
#include <cstdint>

#include "ui/main_screen.h"

struct ChipCanvas {
  uint8_t px[CHIP_H][CHIP_W];
};

void paint_chip_art(ChipCanvas& canvas);
