/*
 * Prepares a headless VGA main screen for each test and turns event codes and window slots into
 * scripted input; graphics must open first, because the mouse range is computed from the screen
 * size.
 */
#include "main_screen_fixture.h"

#include "common/settings.h"
#include "input/help_dialog.h"
#include "input/keyboard.h"
#include "platform/bgi.h"
#include "shell/shell.h"
#include "ui/mouse.h"
#include "ui/window_table.h"

void MainScreenTest::SetUp() {
  char program[] = "kestrim";
  char* argv[] = {program, nullptr};
  parse_command_line(1, argv);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk);
  max_x = static_cast<int16_t>(getmaxx());
  max_y = static_cast<int16_t>(getmaxy());
  init_window_table();
  layout_help_dialog(2);
  mouse_reset();
  mouse_set_range(1, 1, max_y - 5, max_x - 5);
}

void MainScreenTest::TearDown() { closegraph(); }

void script_events(std::initializer_list<unsigned> events) {
  for (unsigned e : events) {
    // Codes above 0xFF carry the scan code in the high byte: 0x3B00 is sent as extended key 0x3B.
    if (e > 0xFF) {
      headless::ext_key(static_cast<uint8_t>(e >> 8));
    } else {
      headless::key(static_cast<uint8_t>(e));
    }
  }
}

Point inside(int16_t slot) { return {win_table[slot].x + 3, win_table[slot].y + 3}; }
