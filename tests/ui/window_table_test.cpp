/*
 * Checks the window table that init_window_table() builds from max_x and max_y. The table, the
 * screen limits and log_window are globals the tests change, so each test starts with
 * fill_for_screen().
 */
#include "ui/window_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/settings.h"
#include "platform/backend/headless/headless.h"

namespace {

void fill_for_screen() {
  headless::install();
  max_x = 639;
  max_y = 479;
  init_window_table();
}

TEST(WindowTable, WholeScreenFrameFollowsTheScreenSize) {
  fill_for_screen();
  // Each side is 9 less than its limit: 639 gives 630, 479 gives 470.
  EXPECT_EQ(win_table[SLOT_SCREEN_FRAME].width, 630);
  EXPECT_EQ(win_table[SLOT_SCREEN_FRAME].height, 470);
  max_x = 319;
  max_y = 199;
  init_window_table();
  EXPECT_EQ(win_table[SLOT_SCREEN_FRAME].width, 310);
  EXPECT_EQ(win_table[SLOT_SCREEN_FRAME].height, 190);
}

TEST(WindowTable, EveryButtonCarriesTheKeyOfItsLabel) {
  fill_for_screen();
  int buttons = 0;
  for (int slot = 0; slot < 16; ++slot) {
    const WindowRec& w = win_table[slot];
    if (w.kind != KIND_BUTTON) continue;
    ++buttons;
    SCOPED_TRACE(w.caption);
    // Stops here on another label, since the next line takes the second character as a digit.
    ASSERT_EQ(w.hotkey_label[0], 'F');
    const int n = w.hotkey_label[1] - '0';
    // F4 gives n = 4 and 0x3A00 + 0x400 = 0x3E00, the scan code in the high byte.
    EXPECT_EQ(w.key_code, 0x3A00 + n * 0x100);
    EXPECT_EQ(w.width, 110);
    EXPECT_EQ(w.height, 25);
    EXPECT_EQ(w.text_style, 4);
  }
  // Without this count the loop would pass on a table with no buttons.
  EXPECT_EQ(buttons, 7);
  EXPECT_STREQ(win_table[SLOT_SPEAKER_BUTTON].caption, "SPEAKER");
  EXPECT_STREQ(win_table[SLOT_SPEAKER_BUTTON].hotkey_label, "F4");
}

TEST(WindowTable, OnlyTheMainScreenSlotsAreFilledAndAllStartOff) {
  fill_for_screen();
  for (int slot = 0; slot < 32; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(win_table[slot].state, 0);
    // A nonzero width marks a filled slot: 0 to 15 must have one, 16 to 31 must not.
    EXPECT_EQ(win_table[slot].width != 0, slot < 16);
  }
  // SLEEP alone has fill 0; buttons never use it.
  EXPECT_EQ(win_table[SLOT_SLEEP_BUTTON].fill_color, 0);
  EXPECT_EQ(win_table[SLOT_HELP_BUTTON].fill_color, 7);
}

TEST(WindowTable, LogWindowIsAWholeCopyOfTheSystemWindowThatStaysPut) {
  fill_for_screen();
  // Compares raw bytes, padding included.
  EXPECT_EQ(std::memcmp(&log_window, &win_table[SLOT_SYSTEM], sizeof(WindowRec)), 0);
  EXPECT_EQ(log_window.x + log_window.margin, 204);
  EXPECT_EQ(log_window.y + log_window.height - log_window.margin, 391);
  // Changing the table entry shows that log_window has its own storage.
  win_table[SLOT_SYSTEM].height = 10;
  EXPECT_EQ(log_window.height, 100);
}

}  // namespace
