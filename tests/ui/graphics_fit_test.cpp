// The stroked fonts' sizes against the boxes the program puts text in: these
// guard the base scales in fonts.h when they are tuned.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/settings.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "ui/window_table.h"

namespace {

struct Rows {
  int top = 1 << 20, bottom = -1;
};
// The ink rows of the screen within columns l..r.
Rows ink_rows(int l, int r) {
  Rows rows;
  for (int y = 0; y < 480; ++y) {
    for (int x = l; x <= r; ++x) {
      if (headless::pixel(x, y)) {
        rows.top = std::min(rows.top, y);
        rows.bottom = std::max(rows.bottom, y);
      }
    }
  }
  return rows;
}

class FontFit : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::install();
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    setcolor(15);
  }
  static void style(int font, int mx, int dx, int my, int dy, int vert) {
    settextstyle(font, HORIZ_DIR, USER_CHAR_SIZE);
    settextjustify(LEFT_TEXT, vert);
    setusercharsize(mx, dx, my, dy);
  }
};

// The message log: 213 pixels wide from x = 3, a line every 14 pixels.
TEST_F(FontFit, LogMessagesFitTheirLineAndStayApart) {
  style(SMALL_FONT, 14, 10, 14, 10, TOP_TEXT);
  // Every message the program posts; the first is the widest.
  for (const char* m :
       {">Press any key to continue.", ">Input word for database.", ">Edit translation string.",
        ">Word is not input.", ">Word is not found.", ">Looking for..."}) {
    EXPECT_LE(3 + textwidth(m), 213) << m;
  }
  outtextxy(0, 100, "gjpqy");
  const Rows line = ink_rows(0, 639);
  EXPECT_EQ(line.top, 101);  // the small font keeps a row above its capitals
  // A clear row before the capitals of the next line, at 114 + 1.
  EXPECT_LE(line.bottom, 100 + 13);
}

// The help page: 17 lines at textheight + 4 in 231 rows, about 60 characters
// across 380 pixels, the title line in the button caption style.
TEST_F(FontFit, HelpPageHoldsSeventeenLinesOfSixtyCharacters) {
  style(SMALL_FONT, 1, 1, 1, 1, TOP_TEXT);
  EXPECT_GE(textheight("H"), 8);  // any lower and e and a look alike
  EXPECT_LE(17 * (textheight("H") + 4), 231);
  EXPECT_LE(textwidth("The reply appears at the foot of the conversation window, so"), 380);
  outtextxy(0, 16 * (textheight("H") + 4), "Qgjpqy|");
  EXPECT_LT(ink_rows(0, 639).bottom, 231);
}

// The title bar's inner viewport is 26 rows high; the program name is
// centred on its row 8.
TEST_F(FontFit, ProgramNameFitsTheTitleBar) {
  style(TRIPLEX_FONT, 1, 1, 1, 1, CENTER_TEXT);
  EXPECT_GE(textheight("H"), 14);
  outtextxy(245, 100 + 8, "KESTRIM");
  const Rows name = ink_rows(0, 639);
  EXPECT_GE(name.top, 100);
  EXPECT_LE(name.bottom, 100 + 25);
}

// A button's interior is 105 x 19 pixels; its caption starts at its own
// text_x + 4 and text_y.
TEST_F(FontFit, ButtonCaptionsFitTheirButtons) {
  max_x = 639;
  max_y = 479;
  init_window_table();
  int buttons = 0;
  for (const WindowRec& rec : win_table) {
    if (rec.kind != KIND_BUTTON) continue;
    ++buttons;
    SCOPED_TRACE(rec.caption);
    style(TRIPLEX_FONT, 57, 100, 1, 2, TOP_TEXT);
    EXPECT_LE(rec.text_x + 4 + textwidth(rec.caption), 105);
    cleardevice();
    outtextxy(rec.text_x + 4, 100 + rec.text_y, rec.caption);
    const Rows caption = ink_rows(0, 639);
    EXPECT_GE(caption.top, 100 + rec.text_y);
    EXPECT_LE(caption.bottom, 100 + 18);
  }
  EXPECT_EQ(buttons, 7) << "HELP, WORD, SAVE, LOOK, SPEAKER, SLEEP and EXIT";
}

}  // namespace
