/*
 * Draws the whole main screen on the headless display and checks it against golden pictures, by
 * pixel counts, and by the button states and palette it leaves. The program screen is opened
 * first, because that fills the window table the drawing works from. The chip picture comes from
 * chip.map in the test directory and is read during the drawing, so a test can swap the file
 * between opening and drawing. The hooks and the sound switch are globals that have to be set
 * before draw_main_screen is called.
 */
#include "ui/main_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/settings.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "support/golden.h"
#include "support/test_env.h"
#include "ui/draw.h"
#include "ui/ui_screen.h"
#include "ui/window_table.h"

namespace {

// The picture's place, edges inclusive.
constexpr int PICTURE_PIXELS = (CHIP_RIGHT - CHIP_LEFT + 1) * (CHIP_BOTTOM - CHIP_TOP + 1);

TEST(MainScreen, DrawnAsStartUpLeavesIt) {
  TestDir dir;
  open_program_screen();
  draw_main_screen();
  EXPECT_TRUE(matches_golden("main_screen"));
  EXPECT_EQ(win_table[SLOT_SPEAKER_BUTTON].state, 0);
  const Rgb63 p5 = framebuffer().palette[5];
  EXPECT_EQ(p5.r + p5.g + p5.b, 0);
}

TEST(MainScreen, SpeakerSwitchLightsTheSpeakerButton) {
  TestDir dir;
  open_program_screen();
  // Set before the drawing, which takes the button's state and its glow in palette entry 5 from
  // the switch.
  sound_switch = 1;
  draw_main_screen();
  EXPECT_TRUE(matches_golden("main_screen_speaker"));
  EXPECT_EQ(win_table[SLOT_SPEAKER_BUTTON].state, 1);
  EXPECT_EQ(framebuffer().palette[5].r, 60);
}

TEST(MainScreen, SystemWindowIsDrawnFromTheLogsCopy) {
  TestDir dir;
  open_program_screen();
  // Only the table's entry turns yellow. The area must still be black all over, columns 204 to 416
  // by rows 299 to 391, or 213 x 93 pixels.
  win_table[SLOT_SYSTEM].fill_color = 14;
  draw_main_screen();
  EXPECT_EQ(count_colour(204, 299, 416, 391, 0), 213 * 93);
}

// Below the program the screen calls the hooks it was given: once for a
// missing picture, once for each screen drawn. With the default hooks a
// missing picture leaves its area empty and the screen goes on.
TEST(MainScreen, TellsItsHooksOfAMissingPictureAndOfTheDrawnScreen) {
  // Static, so that the lambdas below can count in them without capturing anything; they are
  // zeroed separately because statics keep their values if the test is repeated.
  static int missing = 0, drawn = 0;
  missing = drawn = 0;
  const auto old_missing = on_chip_picture_missing;
  const auto old_drawn = on_main_screen_drawn;
  on_chip_picture_missing = [] { ++missing; };
  on_main_screen_drawn = [] { ++drawn; };
  {
    TestDir dir(false);
    open_program_screen();
    draw_main_screen();
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(drawn, 1) << "the rest of the screen is drawn after the picture is missed";
  }
  {
    TestDir dir;
    open_program_screen();
    draw_main_screen();
    // The counts run on from the first block: missing stays at 1 while drawn goes from 1 to 2.
    EXPECT_EQ(missing, 1) << "the picture was there";
    EXPECT_EQ(drawn, 2);
  }
  on_chip_picture_missing = old_missing;
  on_main_screen_drawn = old_drawn;
}

TEST(MainScreen, PictureIsPutFromTheFilesBlockAndNothingPastIt) {
  TestDir dir;
  open_program_screen();
  // A picture of our own: diagonal stripes of every colour.
  for (int y = 0; y <= CHIP_BOTTOM - CHIP_TOP; ++y)
    for (int x = 0; x <= CHIP_RIGHT - CHIP_LEFT; ++x) putpixel(300 + x, 200 + y, (x + 2 * y) % 16);
  std::vector<unsigned char> block(
      imagesize(300, 200, 300 + CHIP_RIGHT - CHIP_LEFT, 200 + CHIP_BOTTOM - CHIP_TOP));
  getimage(300, 200, 300 + CHIP_RIGHT - CHIP_LEFT, 200 + CHIP_BOTTOM - CHIP_TOP, block.data());
  const auto stripes =
      screen_rect(300, 200, 300 + CHIP_RIGHT - CHIP_LEFT, 200 + CHIP_BOTTOM - CHIP_TOP);
  std::vector<unsigned char> longer = block;
  longer.resize(block.size() + 300, 0xAA);
  dir.write("chip.map", longer);

  // The stripes are wiped from the screen, so the match at the end can only come from the file.
  full_screen_viewport();
  setfillstyle(SOLID_FILL, 0);
  bar(0, 0, 639, 479);
  ASSERT_EQ(block.size(), 12566u);
  draw_main_screen();
  EXPECT_EQ(screen_rect(CHIP_LEFT, CHIP_TOP, CHIP_RIGHT, CHIP_BOTTOM), stripes);
}

TEST(MainScreen, PictureThatDoesNotFitIsLeftOutAndTheScreenGoesOn) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  TestDir dir;
  const std::vector<unsigned char> good = dir.read("chip.map");
  ASSERT_EQ(good.size(), 12566u);
  std::vector<unsigned char> short_file(good.begin(), good.end() - 1);
  std::vector<unsigned char> wide = good;
  wide[0] = 155;  // a width, not width - 1
  std::vector<unsigned char> tall = good;
  // Bytes 2 and 3 hold the height word, low byte first, so it becomes 0 + 1 * 256 = 256.
  tall[2] = 0;
  tall[3] = 1;
  const Case cases[] = {
      {"empty", {}}, {"one byte short", short_file}, {"wrong width", wide}, {"wrong height", tall}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("chip.map", c.bytes);
    headless::install();
    open_program_screen();
    EXPECT_EQ(run_piece([] { draw_main_screen(); }), kPieceReturned);
    // The whole-screen panel's grey shows where the picture would be, and
    // the rest of the screen is there.
    EXPECT_EQ(count_colour(CHIP_LEFT, CHIP_TOP, CHIP_RIGHT, CHIP_BOTTOM, 8), PICTURE_PIXELS);
    EXPECT_GT(count_colour(465, 370, 575, 395, 3), 1000);
  }
}

}  // namespace
