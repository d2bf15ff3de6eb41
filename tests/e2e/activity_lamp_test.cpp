// The lamp on the picture's left antenna in the real window: dark while
// KESTRIM waits for a question, red while it answers. The answer is held open
// by a speech command of the test's own that does not end while it spells
// the reply, so the test looks at the window while KESTRIM is answering.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "e2e_harness.h"

namespace fs = std::filesystem;

namespace {

// The middle of the lamp's glass, a screen pixel of the picture at (12, 50).
constexpr int kLampX = 12 + 44, kLampY = 50 + 20;

TEST(ActivityLamp, IsDarkWhileWaitingAndRedWhileAnswering) {
  const std::string missing = e2e::missing_tools();
  if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
  e2e::RunDir dir;
  e2e::TempDir tools;
  // The program alone in a directory of its own, so that no shipped speech
  // command beside it goes first on PATH; ours is on PATH.
  const std::string program = tools.file("kestrim");
  fs::copy_file(e2e::kestrim_path(), program);
  fs::create_directories(tools.file("bin"));
  const std::string read = tools.file("bin/read");
  // A reply spelt out (its letters in capitals, each with a blank) waits for
  // the test to let it go; the program's own phrases, in lower case, end at
  // once.
  e2e::write_file(read,
                  "#!/bin/sh\n"
                  "case \"$1\" in *[a-z]*) exit 0 ;; esac\n"
                  "touch '" +
                      tools.file("spelling") +
                      "'\n"
                      "while [ ! -e '" +
                      tools.file("go-on") + "' ]; do sleep 0.05; done\n");
  chmod(read.c_str(), 0755);

  e2e::Session session;
  ASSERT_TRUE(session.server_ok());
  ASSERT_TRUE(
      session.start(program, {"-S"}, dir.path, {{"PATH", tools.file("bin") + ":/usr/bin:/bin"}}))
      << session.diagnostics();
  ASSERT_TRUE(session.find_window()) << session.diagnostics();
  ASSERT_TRUE(session.type("1"));
  // A fresh KESTRIM learns HI and answers the second one with the letter H.
  for (const char* step : {"A", "Return", "Return", "Escape", "HI", "Return"}) {
    ASSERT_TRUE(std::string(step).size() > 2 ? session.key(step) : session.type(step)) << step;
  }
  e2e::Screenshot shot;
  EXPECT_TRUE(e2e::eventually([&] {
    shot = session.screenshot();
    return shot.ok && shot.picture_pixel(kLampX, kLampY) == e2e::Rgb{0, 0, 0};
  })) << "dark while waiting for the next question";

  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(e2e::eventually([&] { return e2e::file_exists(tools.file("spelling")); }, 15000))
      << "the reply is spelt out\n"
      << session.diagnostics();
  shot = session.screenshot();
  ASSERT_TRUE(shot.ok);
  EXPECT_EQ(shot.picture_pixel(kLampX, kLampY), (e2e::Rgb{255, 0, 0})) << "red while answering";
  EXPECT_EQ(shot.picture_pixel(kLampX + 6, kLampY), (e2e::Rgb{0, 0, 0}))
      << "only the lamp: the black rim beside it stays black";

  e2e::write_file(tools.file("go-on"), "");
  EXPECT_TRUE(e2e::eventually([&] {
    shot = session.screenshot();
    return shot.ok && shot.picture_pixel(kLampX, kLampY) == e2e::Rgb{0, 0, 0};
  })) << "dark again once the answer is given";
  ASSERT_TRUE(session.key("F7"));
  EXPECT_TRUE(session.wait_exit(15000)) << session.diagnostics();
}

}  // namespace
