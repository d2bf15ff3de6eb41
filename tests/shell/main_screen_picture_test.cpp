// The program without its picture: the main screen stops where the picture
// would go, and the program ends with its code for a missing file.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/backend/headless/headless.h"
#include "support/screen_count.h"
#include "support/test_env.h"
#include "ui/main_screen.h"
#include "ui/window_table.h"

namespace {

void open_program_screen() {
  open_start_up_screen();
  init_window_table();
}

TEST(MainScreen, MissingPictureEndsWithCodeFourAfterTheTitleBar) {
  TestDir dir(false);
  open_program_screen();
  EXPECT_EQ(run_piece([] { draw_main_screen(); }), 4);
  // The title bar stands; the labels below the picture never came.
  EXPECT_EQ(headless::pixel(21, 8), 15);
  EXPECT_EQ(count_colour(350, 200, 460, 215, 7), 0);
}

}  // namespace
