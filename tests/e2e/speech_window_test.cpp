// The real program with -S in a real window, with the speech command on PATH
// as `make run` puts it there: the welcome shows its greeting and stars, and
// its phrases become speech through espeak-ng.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "e2e_harness.h"

namespace {

// Palette entry 4 as start-up sets it, (63, 0, 0).
const e2e::Rgb kGreetingRed = {255, 0, 0};

bool eventually(const std::function<bool()>& test, int timeout_ms = 15000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (test()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return test();
}

// The RMS amplitude sox finds in a sound file; -1 when it finds none.
double rms_amplitude(const std::string& wav) {
  FILE* p = popen(("sox '" + wav + "' -n stat 2>&1").c_str(), "r");
  if (!p) return -1;
  double rms = -1;
  char line[256];
  while (std::fgets(line, sizeof line, p)) std::sscanf(line, "RMS amplitude: %lf", &rms);
  pclose(p);
  return rms;
}

// Pixels of one colour in the conversation window.
int conversation_pixels(const e2e::Screenshot& shot, const e2e::Rgb& want) {
  int n = 0;
  for (int y = 54; y < 53 + 146; ++y)
    for (int x = 201; x < 200 + 420; ++x) n += shot.picture_pixel(x, y) == want;
  return n;
}

TEST(SpeechWindow, TheWelcomeIsShownAndSpokenThroughTheShippedCommand) {
  const std::string missing = e2e::missing_tools();
  if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
  e2e::RunDir dir;
  e2e::Session session;
  ASSERT_TRUE(session.server_ok());
  const std::string wav = dir.file("said.wav");
  const char* path = std::getenv("PATH");
  const e2e::Env env = {{"PATH", e2e::build_dir() + "/bin:" + (path ? path : "")},
                        {"KESTRIM_SPEECH_WAV", wav}};
  ASSERT_TRUE(session.start(e2e::kestrim_path(), {"-S"}, dir.path, env)) << session.diagnostics();
  ASSERT_TRUE(session.find_window()) << session.diagnostics();

  EXPECT_TRUE(eventually([&] { return rms_amplitude(wav) > 0; })) << "the greeting is spoken\n"
                                                                  << session.diagnostics();
  // While the stars twinkle: the red greeting over grey stars.
  e2e::Screenshot shot;
  EXPECT_TRUE(eventually([&] {
    shot = session.screenshot();
    return shot.ok && conversation_pixels(shot, kGreetingRed) > 500 &&
           conversation_pixels(shot, e2e::ega_colour(7)) > 100;
  })) << session.diagnostics();

  ASSERT_TRUE(session.type("1"));
  ASSERT_TRUE(session.key("F7"));
  int code = -1;
  EXPECT_TRUE(session.wait_exit(30000, &code)) << session.diagnostics();
  EXPECT_EQ(code, 1);
  EXPECT_GT(rms_amplitude(wav), 0) << "the last farewell is spoken too";
}

}  // namespace
