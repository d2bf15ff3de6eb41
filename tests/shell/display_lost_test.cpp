// The display lost under a running program, in each of several runs of one
// process: every run keeps what it learned.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_files.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "support/test_env.h"

namespace {

int start_then_lose_the_display() {
  return run_piece([] {
    char program[] = "KESTRIM.EXE";
    char* argv[] = {program, nullptr};
    parse_command_line(1, argv);
    start_up();
    // A save would bring the memory file back.
    dos_remove("KESTRIM.m0");
    platform_display_lost("the display went away");
  });
}

TEST(DisplayLost, EveryRunInOneProcessSavesWhatItLearnedAndEndsWithItsCode) {
  for (int run = 1; run <= 2; ++run) {
    TestDir dir;
    EXPECT_EQ(start_then_lose_the_display(), 5) << "run " << run;
    EXPECT_TRUE(dir.exists("KESTRIM.m0")) << "run " << run;
  }
}

TEST(DisplayLost, ARunThatNeverLoadedItsFilesSavesNothing) {
  {
    TestDir dir;
    ASSERT_EQ(start_then_lose_the_display(), 5);
  }
  TestDir dir(false);
  EXPECT_EQ(run_piece([] { platform_display_lost("the display went away"); }), 5);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << "nothing was learned in this run";
}

}  // namespace
