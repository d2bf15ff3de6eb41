/*
 * Opens the start-up screen before filling the window table, so the screen size is known by then,
 * and reads rectangles back pixel by pixel.
 */
#include "ui/ui_screen.h"

#include "common/settings.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "ui/main_screen.h"
#include "ui/window_table.h"

void open_program_screen() {
  open_start_up_screen();
  init_window_table();
}

std::vector<uint8_t> screen_rect(int x1, int y1, int x2, int y2) {
  std::vector<uint8_t> out;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) out.push_back(headless::pixel(x, y));
  return out;
}
