/*
 * Starts graphics on the headless machine, matches RGB colours to the palette it then holds, and
 * saves one rectangle of the screen as an image block. The screen must be opened first: the colour
 * search reads the live palette, and the block is read back from pixels already drawn.
 */
#include "chip_block.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "platform/framebuffer.h"

bool open_picture_screen(std::string* error) {
  headless::install();
  if (!open_start_up_screen()) {
    *error = "graphics could not be started";
    return false;
  }
  return true;
}

uint8_t nearest_colour(int r, int g, int b) {
  const Framebuffer& fb = framebuffer();
  uint8_t best = 0;
  long best_d = -1;
  for (uint8_t c = 0; c < 16; ++c) {
    if (c == 5) continue;
    const long dr = r - rgb63_to_255(fb.palette[c].r);
    const long dg = g - rgb63_to_255(fb.palette[c].g);
    const long db = b - rgb63_to_255(fb.palette[c].b);
    // Weighted as the eye weighs the three.
    const long d = 3 * dr * dr + 6 * dg * dg + db * db;
    // The strict comparison keeps the lower colour number on a tie.
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = c;
    }
  }
  return best;
}

bool write_picture_block(const char* path, std::string* error) {
  // getimage counts from the viewport's corner, so the viewport must be the whole screen.
  setviewport(0, 0, getmaxx(), getmaxy(), 1);
  const unsigned n = imagesize(CHIP_LEFT, CHIP_TOP, CHIP_RIGHT, CHIP_BOTTOM);
  std::vector<unsigned char> block(n);
  getimage(CHIP_LEFT, CHIP_TOP, CHIP_RIGHT, CHIP_BOTTOM, block.data());
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) {
    *error = std::string("cannot create ") + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(block.data(), 1, n, f) == n;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    *error = std::string("cannot write ") + path + ": " + std::strerror(errno);
    // A half-written block must not be left to pass for a picture.
    std::remove(path);
    return false;
  }
  return true;
}
