/*
 * Counts matching pixels by adding each comparison as 0 or 1; a rectangle with x2 below x1 gives
 * 0.
 */
#include "support/screen_count.h"

#include "platform/backend/headless/headless.h"

int count_colour(int x1, int y1, int x2, int y2, uint8_t colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += headless::pixel(x, y) == colour;
  return n;
}

int count_colour(const std::vector<uint8_t>& pixels, uint8_t colour) {
  int n = 0;
  for (uint8_t p : pixels) n += p == colour;
  return n;
}
