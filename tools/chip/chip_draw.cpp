// Draws KESTRIM's picture with the program's own graphics library on the
// headless machine and writes it as chip.map; optionally a PNG of the screen
// to look at.
//   chip_draw OUT.map [PREVIEW.png]
#include <cstdio>
#include <string>

#include "chip_art.h"
#include "chip_block.h"
#include "platform/bgi.h"
#include "support/png/png_file.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: chip_draw OUT.map [PREVIEW.png]\n");
    return 2;
  }
  std::string error;
  if (!open_picture_screen(&error)) {
    std::fprintf(stderr, "chip_draw: %s\n", error.c_str());
    return 1;
  }
  static ChipCanvas canvas;
  paint_chip_art(canvas);
  for (int y = 0; y < CHIP_H; ++y)
    for (int x = 0; x < CHIP_W; ++x) putpixel(CHIP_LEFT + x, CHIP_TOP + y, canvas.px[y][x]);
  if (!write_picture_block(argv[1], &error)) {
    std::fprintf(stderr, "chip_draw: %s\n", error.c_str());
    return 1;
  }
  if (argc == 3 && !png::write_screen(argv[2])) {
    std::fprintf(stderr, "chip_draw: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
