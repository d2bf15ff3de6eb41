// The real program with -S in a real window, with the speech command on PATH
// as `make run` puts it there: the welcome shows its greeting and stars, and
// its phrases become speech through espeak-ng.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "e2e_harness.h"

namespace {

// Palette entry 4 as start-up sets it, (63, 0, 0).
const e2e::Rgb kGreetingRed = {255, 0, 0};

// Speech is slower to come than a picture.
bool eventually(const std::function<bool()>& test) { return e2e::eventually(test, 15000); }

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

using e2e::conversation_pixels;

struct SpeechWindow : e2e::ProgramTest {};

TEST_F(SpeechWindow, TheWelcomeIsShownAndSpokenThroughTheShippedCommand) {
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
  EXPECT_EQ(end_code(30000), 1);
  EXPECT_GT(rms_amplitude(wav), 0) << "the last farewell is spoken too";
}

}  // namespace
