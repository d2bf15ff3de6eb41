// The welcome in whole runs on the headless machine: it opens every run, and a
// left press held on the title bar plays it again while a question is typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "support/test_env.h"
#include "ui/window_table.h"

namespace {

constexpr int TITLE_BAR = 2;
const char* const kGreeting = "Hello.          Welcome   to    Velundra.";

// Each key that ends a welcome is dropped: were either Q typed, the question
// would not begin with BYE and the run would not end.
TEST(WelcomeRun, APressHeldOnTheTitleBarPlaysTheWelcomeAgain) {
  TestDir dir;
  init_window_table();  // where the title bar lies, as start-up will fill it
  const WindowRec bar = win_table[TITLE_BAR];
  const int x = bar.x + bar.width / 2, y = bar.y + bar.height / 2;
  headless::keys("Q");
  headless::mouse(x, y, 1);
  headless::keys("Q");
  headless::mouse(x, y, 0);
  headless::keys("BYE\r");

  EXPECT_EQ(run_program({"-S"}), 1);
  std::vector<std::string> said;
  for (const auto& c : headless::commands()) said.push_back(c.argument);
  ASSERT_EQ(said.size(), 12u) << testing::PrintToString(said);
  EXPECT_EQ(said[0], kGreeting);
  EXPECT_EQ(said[5], kGreeting) << "played again, whole";
  EXPECT_EQ(said[9], "input  your  questions");
}

}  // namespace
