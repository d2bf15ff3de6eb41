#include "platform/framebuffer.h"

#include <cstring>

namespace {

// The EGA colours as the VGA starts them, in 0..63 units.
constexpr Rgb63 kDefaultPalette[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                       {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                       {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                       {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

// The picture as the adapter starts: black, with the default palette.
Framebuffer the_framebuffer = {
    {},
    {kDefaultPalette[0], kDefaultPalette[1], kDefaultPalette[2], kDefaultPalette[3],
     kDefaultPalette[4], kDefaultPalette[5], kDefaultPalette[6], kDefaultPalette[7],
     kDefaultPalette[8], kDefaultPalette[9], kDefaultPalette[10], kDefaultPalette[11],
     kDefaultPalette[12], kDefaultPalette[13], kDefaultPalette[14], kDefaultPalette[15]},
    0,
    0};

}  // namespace

Framebuffer& framebuffer() { return the_framebuffer; }

void framebuffer_reset() {
  std::memset(the_framebuffer.pixels, 0, sizeof the_framebuffer.pixels);
  std::memcpy(the_framebuffer.palette, kDefaultPalette, sizeof kDefaultPalette);
  the_framebuffer.border = 0;
  framebuffer_touch();
}

void framebuffer_touch() { ++the_framebuffer.revision; }
