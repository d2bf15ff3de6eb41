/*
 * Limits the real pointer to where the arrow may stand, then compares that place with the last one
 * drawn, so movement beyond the limits needs no redraw.
 */
#include "platform/pointer_arrow.h"

#include <algorithm>

#include "common/screen.h"
#include "platform/mouse_driver.h"

void arrow_position(int pointer_x, int pointer_y, int* x, int* y) {
  const MouseRange range = mouse_driver_range();
  *x = std::clamp(pointer_x, std::max(0, range.min_x), std::min(SCREEN_W - 1, range.max_x));
  *y = std::clamp(pointer_y, std::max(0, range.min_y), std::min(SCREEN_H - 1, range.max_y));
}

bool arrow_changed(bool shown, int x, int y, int pointer_x, int pointer_y) {
  const bool visible = mouse_driver_visible();
  if (visible != shown) return true;
  // Hidden before and still hidden: x and y have no bearing.
  if (!visible) return false;
  int now_x, now_y;
  arrow_position(pointer_x, pointer_y, &now_x, &now_y);
  return now_x != x || now_y != y;
}
