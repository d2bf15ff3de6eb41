// The screen under the help panel, kept in four strip files while the dialog
// is open and put back pixel for pixel.
#include "help/screen_stash.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/bgi.h"
#include "platform/dos_files.h"
#include "platform/test_hooks.h"
#include "support/help_fixture.h"
#include "ui/draw.h"
#include "ui/window_table.h"

namespace {

// Saves a rectangle of a patterned screen, paints over it, restores it and compares pixels. The
// names listed here are in strip order, top to bottom, and the tests use them to look into the
// strips, to plant or damage files and to check that none is left after a restore. A save has to
// come before its restore, since the stash remembers the place between the two calls; the
// fixture's helpers supply the pattern and the damage.
const char* const STASH_FILES[] = {"$.TMP", "$$.TMP", "$$$.TMP", "$$$$.TMP"};

class ScreenStashTest : public HelpScreenTest {
 protected:
  // Every pixel different from its neighbours, so a strip put back one row or
  // one column off shows.
  void paint_pattern() {
    // putpixel and bar take coordinates relative to the current viewport, so it must cover the
    // screen before either is used.
    full_screen_viewport();
    // Colours step by 7 or 8 along a row and by 3 down a column, modulo 16: (4,0) is 12, (5,0) is
    // 36 % 16 = 4. Strips in the wrong order show as well, since 79 rows shift the colour by 237 %
    // 16 = 13.
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) putpixel(x, y, (x * 7 + y * 3 + x / 5) % 16);
  }
  void scribble(int x1, int y1, int x2, int y2) {
    full_screen_viewport();
    setfillstyle(SOLID_FILL, 12);
    bar(x1, y1, x2, y2);
  }
  bool any_stash_file() const {
    for (const char* name : STASH_FILES)
      if (dir.exists(name)) return true;
    return false;
  }
};

// The fields not set here are zero, so the stash gets nothing from this record but position and
// size.
WindowRec rect(int x, int y, int w, int h) {
  WindowRec r{};
  r.x = static_cast<int16_t>(x);
  r.y = static_cast<int16_t>(y);
  r.width = static_cast<int16_t>(w);
  r.height = static_cast<int16_t>(h);
  return r;
}

// Width - 1 and height - 1 from the head of an image block.
std::pair<int, int> block_size(const std::vector<unsigned char>& block) {
  // A block too short for its head gives a size that no expected strip has, so the comparison
  // fails without reading past the end.
  if (block.size() < 4) return {-1, -1};
  // Both numbers are stored low byte first: 413 is 0x9D, 0x01, and 157 + 1 * 256 gives it back.
  return {block[0] | block[1] << 8, block[2] | block[3] << 8};
}

// The panel's 312 rows are cut into three strips of 79 and a last one with the remaining 312 - 237
// = 75.
TEST_F(ScreenStashTest, HelpPanelIsSavedInFourStripsAndPutBackPixelForPixel) {
  paint_pattern();
  const auto before = screen_pixels();
  screen_stash(STASH_SAVE, win_table[SLOT_HELP_PANEL]);

  // Rows 87..165, 166..244, 245..323 and 324..398 of columns 115..528.
  const int rows[] = {79, 79, 79, 75};
  for (int i = 0; i < 4; ++i) {
    const auto block = dir.read(STASH_FILES[i]);
    EXPECT_EQ(block_size(block), std::make_pair(413, rows[i] - 1)) << STASH_FILES[i];
    EXPECT_EQ(block.size(), imagesize(115, 0, 528, rows[i] - 1)) << STASH_FILES[i];
  }
  EXPECT_EQ(dir.read("$.TMP").size(), dir.read("$$.TMP").size());
  EXPECT_EQ(dir.read("$.TMP").size(), dir.read("$$$.TMP").size());
  EXPECT_LE(dir.read("$$$$.TMP").size(), dir.read("$.TMP").size());

  scribble(115, 87, 528, 398);
  screen_stash(STASH_RESTORE, win_table[SLOT_HELP_PANEL]);
  EXPECT_EQ(screen_pixels(), before);
  EXPECT_FALSE(any_stash_file());
}

TEST_F(ScreenStashTest, RestoreUsesTheSavedPlaceNotTheRecordItIsGiven) {
  paint_pattern();
  const auto before = screen_pixels();
  screen_stash(STASH_SAVE, rect(300, 200, 50, 40));
  // This is exactly the saved rectangle: it starts one pixel left of and above the record and is
  // 50 + 6 columns by 40 + 8 rows.
  scribble(299, 199, 354, 246);
  screen_stash(STASH_RESTORE, rect(0, 0, 10, 10));
  EXPECT_EQ(screen_pixels(), before);
}

// The link must be replaced itself, or the first strip would overwrite victim.txt. Equal sizes of
// the second and third strips show that no tail of the 50000 old bytes is left behind, and
// removing the strips must not remove the link's target.
TEST_F(ScreenStashTest, StaleFilesAndLinksUnderTheStashNamesAreReplacedNotWrittenThrough) {
  dir.write("victim.txt", std::string("keep me"));
  ASSERT_EQ(symlink(dir.file("victim.txt").c_str(), dir.file("$.TMP").c_str()), 0);
  dir.write("$$.TMP", std::string(50000, 'x'));
  paint_pattern();
  const auto before = screen_pixels();
  screen_stash(STASH_SAVE, win_table[SLOT_HELP_PANEL]);
  EXPECT_EQ(dir.read("victim.txt"),
            std::vector<unsigned char>({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  EXPECT_EQ(dir.read("$$.TMP").size(), dir.read("$$$.TMP").size());
  scribble(115, 87, 528, 398);
  screen_stash(STASH_RESTORE, win_table[SLOT_HELP_PANEL]);
  EXPECT_EQ(screen_pixels(), before);
  EXPECT_TRUE(dir.exists("victim.txt"));
}

TEST_F(ScreenStashTest, RestoreWithoutASaveChangesNothing) {
  paint_pattern();
  const auto before = screen_pixels();
  // A file under the right name is not enough: without a save before it, a restore must not read
  // it.
  dir.write("$.TMP", std::string(20000, '\xFF'));
  screen_stash(STASH_RESTORE, win_table[SLOT_HELP_PANEL]);
  EXPECT_EQ(screen_pixels(), before);
  // A second restore after a completed one is no restore either.
  screen_stash(STASH_SAVE, win_table[SLOT_HELP_PANEL]);
  screen_stash(STASH_RESTORE, win_table[SLOT_HELP_PANEL]);
  scribble(115, 87, 528, 398);
  const auto scribbled = screen_pixels();
  screen_stash(STASH_RESTORE, win_table[SLOT_HELP_PANEL]);
  EXPECT_EQ(screen_pixels(), scribbled);
}

// Files are checked as well as pixels because a save leaves the screen as it is and would show on
// disk alone.
TEST_F(ScreenStashTest, OtherOperationsDoNothing) {
  paint_pattern();
  const auto before = screen_pixels();
  screen_stash('s', win_table[SLOT_HELP_PANEL]);
  screen_stash('X', win_table[SLOT_HELP_PANEL]);
  EXPECT_EQ(screen_pixels(), before);
  EXPECT_FALSE(any_stash_file());
}

class LowWindows : public ScreenStashTest, public ::testing::WithParamInterface<int> {};

TEST_P(LowWindows, AreSavedAndRestoredWithoutTouchingAnythingBelow) {
  const int height = GetParam();
  paint_pattern();
  const auto before = screen_pixels();
  screen_stash(STASH_SAVE, rect(200, 100, 60, height));
  // The saved rectangle is rows 99 .. 99 + height + 7; all of the screen is
  // scribbled over, and only that rectangle comes back.
  scribble(0, 0, 639, 479);
  const auto scribbled = screen_pixels();
  screen_stash(STASH_RESTORE, rect(200, 100, 60, height));
  const auto after = screen_pixels();
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool saved = x >= 199 && x <= 199 + 60 + 5 && y >= 99 && y <= 99 + height + 7;
      const size_t i = static_cast<size_t>(y) * 640 + x;
      // ASSERT stops at the first wrong pixel, where EXPECT could report one failure for each of
      // 307200.
      ASSERT_EQ(after[i], saved ? before[i] : scribbled[i]) << "at " << x << "," << y;
    }
  }
  EXPECT_FALSE(any_stash_file());
}

// A record of height h is saved as h + 8 rows, here 8, 9, 10, 13, 16, 21, 22 and 23, so the
// division into four strips meets the remainders 0, 1, 2 and 3.
INSTANTIATE_TEST_SUITE_P(Heights, LowWindows, ::testing::Values(0, 1, 2, 5, 8, 13, 14, 15));

TEST_F(ScreenStashTest, StripsThatCannotBeWrittenAreKeptSoTheScreenStillComesBack) {
  paint_pattern();
  const auto before = screen_pixels();
  dos_files_fail_writes(true);
  screen_stash(STASH_SAVE, win_table[SLOT_HELP_PANEL]);
  // Writing works again before the restore, so the failure falls on the save alone; with no file
  // on disk, the pixels must come from strips held elsewhere.
  dos_files_fail_writes(false);
  EXPECT_FALSE(any_stash_file());
  scribble(115, 87, 528, 398);
  screen_stash(STASH_RESTORE, win_table[SLOT_HELP_PANEL]);
  EXPECT_EQ(screen_pixels(), before);
}

TEST_F(ScreenStashTest, StripFileCutShortIsLeftOutRatherThanPutFromUnreadBytes) {
  paint_pattern();
  screen_stash(STASH_SAVE, win_table[SLOT_HELP_PANEL]);
  scribble(115, 87, 528, 398);
  const auto scribbled = screen_pixels();
  // 100 bytes are enough for a block's head but far too few for 79 rows of 414 pixels, so the
  // length has to be checked against the strip.
  dir.write("$$.TMP", std::string(100, '\0'));
  screen_stash(STASH_RESTORE, win_table[SLOT_HELP_PANEL]);
  const auto after = screen_pixels();
  // Strip 2 covers rows 166..244: it stays as scribbled; the others are back.
  EXPECT_EQ(rect_pixels(115, 166, 414, 79), std::vector<uint8_t>(414 * 79, 12));
  EXPECT_NE(after, scribbled);
  EXPECT_FALSE(any_stash_file());
}

}  // namespace
