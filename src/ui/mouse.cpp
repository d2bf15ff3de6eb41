// Every drawing operation hides the pointer and shows it again, so the
// pointer lives with the drawing; without a driver every call does nothing.
#include "ui/mouse.h"

#include "common/starting_state.h"
#include "platform/mouse_driver.h"

int16_t mouse_present{};

void mouse_reset() {
  int buttons = 0;
  if (mouse_driver_reset(&buttons) != 0) mouse_present = -1;
}

void mouse_show() {
  if (mouse_present) mouse_driver_show();
}

void mouse_hide() {
  if (mouse_present) mouse_driver_hide();
}

void mouse_set_range(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  if (!mouse_present) return;
  // Bottom and right are exclusive; the driver takes the last allowed pixel.
  mouse_driver_hrange(left, right - 1);
  mouse_driver_vrange(top, bottom - 1);
}

void mouse_read(int16_t* y, int16_t* x, int16_t* left, int16_t* right) {
  if (!mouse_present) return;
  int buttons = 0, px = 0, py = 0;
  mouse_driver_read(&buttons, &px, &py);
  // Positions count from 1 in the program.
  *x = static_cast<int16_t>(px + 1);
  *y = static_cast<int16_t>(py + 1);
  *left = (buttons & 1) ? -1 : 0;
  *right = (buttons & 2) ? -1 : 0;
  // Undoes a hide that a drawing operation left behind.
  mouse_show();
}

void reset_mouse_state() { mouse_present = 0; }

namespace {
const StartingState mouse_start(reset_mouse_state);
}  // namespace
