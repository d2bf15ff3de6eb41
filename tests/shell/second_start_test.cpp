// A second KESTRIM in a directory where one already runs: it says so and
// ends before it touches any file there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/key_codes.h"
#include "platform/backend/headless/headless.h"
#include "shell/shell.h"
#include "support/other_process.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SecondStart, SaysSoAndEndsWithItsOwnCodeBeforeItTouchesAFile) {
  TestDir dir;
  dir.write("KESTRIM.ch", std::string("not a table, and never read"));
  const std::vector<std::string> before = names_in(dir.path);
  OtherProcess first(dir.path);
  ASSERT_TRUE(first.holds());

  headless::keys("1");
  headless::ext_key(scan::F7);
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_program(), EXIT_ALREADY_RUNNING);
  const std::string errors = testing::internal::GetCapturedStderr();
  const std::string said = "KESTRIM is already running in " + fs::current_path().string() +
                           ". Only one can use the files there; this one ends.";
  // Nothing else: not even a file it could not find.
  EXPECT_EQ(headless::stdout_text(), said + "\n");
  EXPECT_EQ(errors, said + "\n") << "where a shell or a service log looks";
  EXPECT_EQ(headless::message_boxes(), std::vector<std::string>{"KESTRIM: " + said});
  EXPECT_FALSE(headless::script_empty()) << "no key was read";
  EXPECT_EQ(names_in(dir.path), before);

  // Once the first has ended, a start runs as ever.
  first.let_go();
  headless::clear_records();
  EXPECT_EQ(run_program(), 1);
  EXPECT_TRUE(headless::message_boxes().empty());
  EXPECT_TRUE(headless::script_empty());
}

TEST(SecondStart, TheSameProgramStartedAgainInItsOwnDirectoryRuns) {
  TestDir dir;
  for (int run = 0; run < 2; ++run) {
    headless::keys("1");
    headless::ext_key(scan::F7);
    EXPECT_EQ(run_program(), 1) << "run " << run;
  }
}

}  // namespace
