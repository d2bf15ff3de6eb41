/*
 * Holds the one picture in static storage, which drawing code changes in place through a reference
 * and then marks as changed by raising its revision.
 */
#include "platform/framebuffer.h"

#include <cstring>

#include "common/starting_state.h"

namespace {

// The EGA colours as the VGA starts them, in 0..63 units.
constexpr Rgb63 DEFAULT_PALETTE[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                       {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                       {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                       {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

// The picture as the adapter starts: black, with the default palette.
Framebuffer the_framebuffer = {
    {},
    {DEFAULT_PALETTE[0], DEFAULT_PALETTE[1], DEFAULT_PALETTE[2], DEFAULT_PALETTE[3],
     DEFAULT_PALETTE[4], DEFAULT_PALETTE[5], DEFAULT_PALETTE[6], DEFAULT_PALETTE[7],
     DEFAULT_PALETTE[8], DEFAULT_PALETTE[9], DEFAULT_PALETTE[10], DEFAULT_PALETTE[11],
     DEFAULT_PALETTE[12], DEFAULT_PALETTE[13], DEFAULT_PALETTE[14], DEFAULT_PALETTE[15]},
    0,
    0};

}  // namespace

// Writing through the reference does not raise the revision, so the writer must call
// framebuffer_touch afterwards.
Framebuffer& framebuffer() { return the_framebuffer; }

// The revision counts on instead of returning to 0, so a reset also shows as a change.
void framebuffer_reset() {
  std::memset(the_framebuffer.pixels, 0, sizeof the_framebuffer.pixels);
  std::memcpy(the_framebuffer.palette, DEFAULT_PALETTE, sizeof DEFAULT_PALETTE);
  the_framebuffer.border = 0;
  framebuffer_touch();
}

// Drawing calls get here through graphics_flush, at most once a flush however many pixels changed;
// setrgbpalette calls it directly.
void framebuffer_touch() { ++the_framebuffer.revision; }

namespace {
const StartingState framebuffer_start(framebuffer_reset);
}  // namespace
