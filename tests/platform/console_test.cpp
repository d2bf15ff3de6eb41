// The console as the program's keyboard reading and clock box see it.
#include "platform/console.h"

#include <gtest/gtest.h>

#include "common/key_codes.h"
#include "platform/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "platform/fonts.h"
#include "platform/framebuffer.h"
#include "platform/test_hooks.h"
#include "support/test_env.h"

namespace {

std::vector<int> read_all() {
  std::vector<int> bytes;
  for (int i = 0; i < 64; ++i) {
    const int c = dos_direct_console_input();
    if (c >= 0) bytes.push_back(c);
  }
  return bytes;
}

TEST(ConsoleInput, DeliversCharactersAndExtendedKeysAsFunction06h) {
  TestDir dir(false);
  headless::ext_key(scan::F1);
  headless::keys("a");
  headless::ext_key(scan::CTRL_HOME);
  headless::key(KEY_ENTER);
  headless::key(255);
  EXPECT_EQ(read_all(), (std::vector<int>{0, 0x3B, 97, 0, 0x77, 13, 255}));
}

TEST(ConsoleInput, NothingWaitingReadsAsMinusOne) {
  TestDir dir(false);
  EXPECT_EQ(dos_direct_console_input(), -1);
  console_push_char(0);  // a bare 0 would be taken for an extended key
  EXPECT_FALSE(console_key_waiting());
  console_push_char('x');
  EXPECT_TRUE(console_key_waiting());
  console_clear_queue();
  EXPECT_EQ(dos_direct_console_input(), -1);
}

// The glyph as the console draws it: light grey on black, bit 7 leftmost.
void expect_cell(int column, int row, uint8_t c) {
  const int x0 = (column - 1) * 8, y0 = (row - 1) * 16;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool on = font_vga16[c * 16 + y] & (0x80 >> x);
      ASSERT_EQ(headless::pixel(x0 + x, y0 + y), on ? 7 : 0)
          << "character " << int(c) << " at cell " << column << "," << row << " pixel " << x << ","
          << y;
    }
  }
}

TEST(ConsoleText, OverGraphicsDrawsAtTheCellInTheConsoleFont) {
  TestDir dir(false);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  ASSERT_TRUE(graphics_open());
  // A viewport elsewhere and a white background: the console ignores both.
  setviewport(100, 100, 200, 200, 1);
  setfillstyle(SOLID_FILL, 15);
  bar(0, 0, 100, 100);
  for (int x = 480; x < 560; ++x) putpixel(x - 100, 300 - 100, 15);
  const uint64_t revision = framebuffer().revision;

  gotoxy(62, 20);
  console_write("12:34\n");
  expect_cell(62, 20, '1');
  expect_cell(66, 20, '4');
  EXPECT_NE(framebuffer().revision, revision);
  EXPECT_EQ(console_cursor_column(), 1);
  EXPECT_EQ(console_cursor_row(), 21);
  // Pixel (488, 304) is the top left of column 62, row 20.
  EXPECT_EQ(headless::pixel(487, 304), 0);  // column 61 was never written
  EXPECT_EQ(headless::stdout_text(), "");

  // Past the last column the text goes on at the start of the next row.
  gotoxy(80, 2);
  console_write("XY");
  expect_cell(80, 2, 'X');
  expect_cell(1, 3, 'Y');
  closegraph();
}

TEST(ConsoleText, InTextModeGoesToStandardOutput) {
  TestDir dir(false);
  ASSERT_FALSE(graphics_open());
  gotoxy(5, 5);
  console_write("FILE x not found\n");
  dos_printf("End %s  program\n", "KESTRIM");
  EXPECT_EQ(headless::stdout_text(), "FILE x not found\nEnd KESTRIM  program\n");
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) ASSERT_EQ(framebuffer().pixels[i], 0);
}

}  // namespace
