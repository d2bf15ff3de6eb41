// The help viewer's strip files of the screen under it ($.TMP ... $$$$.TMP)
// when someone else has been at them: links planted under their names before
// the viewer opens, and strip files changed while it is open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/key_codes.h"
#include "common/settings.h"
#include "help/screen_stash.h"
#include "platform/backend/headless/headless.h"
#include "platform/bgi.h"
#include "platform/framebuffer.h"
#include "shell/shell.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

const char* const kStripFiles[] = {"$.TMP", "$$.TMP", "$$$.TMP", "$$$$.TMP"};

TEST(StashFaults, LinksPlantedUnderTheStripNamesAreNeverWrittenThrough) {
  TestDir outside(false);
  const std::string victim = outside.file("letter.txt");
  const std::string letter = "nothing of the screen belongs here\n";
  outside.write("letter.txt", letter);
  TestDir dir;
  for (const char* name : kStripFiles)
    ASSERT_EQ(symlink(victim.c_str(), dir.file(name).c_str()), 0);

  headless::keys("1");
  headless::ext_key(scan::F1);
  headless::keys("X");
  headless::ext_key(scan::F7);
  EXPECT_EQ(run_program(), 1);

  const auto after = outside.read("letter.txt");
  EXPECT_EQ(std::string(after.begin(), after.end()), letter);
  for (const char* name : kStripFiles) EXPECT_FALSE(dir.exists(name)) << name;
}

// The help panel's rectangle, (115, 87) to (528, 398), in strips of rows
// 87..165, 166..244, 245..323 and 324..398.
WindowRec help_panel() {
  WindowRec rect{};
  rect.x = 116;
  rect.y = 88;
  rect.width = 408;
  rect.height = 304;
  return rect;
}

std::vector<uint8_t> rows(int first, int last) {
  const uint8_t* pixels = framebuffer().pixels;
  return std::vector<uint8_t>(pixels + first * SCREEN_W, pixels + (last + 1) * SCREEN_W);
}

TEST(StashFaults, AStripFileChangedWhileHelpIsOpenIsLeftOutAndTheOthersComeBack) {
  TestDir dir;
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  max_x = static_cast<int16_t>(getmaxx());
  max_y = static_cast<int16_t>(getmaxy());
  uint8_t* pixels = framebuffer().pixels;
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) pixels[i] = static_cast<uint8_t>(i * 7 % 16);
  const std::vector<uint8_t> main_screen = rows(0, SCREEN_H - 1);

  screen_stash(STASH_SAVE, help_panel());
  // The first strip now claims to be the largest block there is, the
  // second is cut short; the panel covers everything meanwhile.
  auto first = dir.read("$.TMP");
  ASSERT_GT(first.size(), 4u);
  std::memset(first.data(), 0xFF, 4);
  dir.write("$.TMP", first);
  auto second = dir.read("$$.TMP");
  second.resize(second.size() / 2);
  dir.write("$$.TMP", second);
  std::memset(pixels, 9, SCREEN_W * SCREEN_H);
  const std::vector<uint8_t> panel = rows(0, SCREEN_H - 1);

  screen_stash(STASH_RESTORE, help_panel());
  EXPECT_EQ(rows(87, 244),
            std::vector<uint8_t>(panel.begin() + 87 * SCREEN_W, panel.begin() + 245 * SCREEN_W))
      << "the two spoilt strips are left as the panel had them";
  const std::vector<uint8_t> back = rows(245, 398);
  for (int y = 245; y <= 398; ++y)
    for (int x = 0; x < SCREEN_W; ++x) {
      const bool saved = x >= 115 && x <= 528;
      ASSERT_EQ(back[(y - 245) * SCREEN_W + x], (saved ? main_screen : panel)[y * SCREEN_W + x])
          << "at (" << x << ", " << y << ")";
    }
  for (const char* name : kStripFiles) EXPECT_FALSE(dir.exists(name)) << name;
}

// A shared directory (world-writable, sticky) that holds another user's
// strip files, and a directory under the name of a third: the superuser's
// help viewer leaves them all as they are, says so once for each file, and
// keeps what it cannot put in a file in memory, so the screen comes back
// whole.
TEST(StashFaults, AnotherUsersStripFilesInASharedDirectorySurviveAndTheScreenComesBack) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give files to another user";
  constexpr uid_t nobody = 65534;
  TestDir dir;
  ASSERT_EQ(chmod(dir.path.c_str(), 01777), 0);
  for (const char* name : {"$.TMP", "$$.TMP"}) {
    dir.write(name, std::string("alice's own ") + name);
    ASSERT_EQ(chown(dir.file(name).c_str(), nobody, nobody), 0);
    ASSERT_EQ(chmod(dir.file(name).c_str(), 0644), 0);
  }
  fs::create_directory(dir.file("$$$.TMP"));
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  max_x = static_cast<int16_t>(getmaxx());
  max_y = static_cast<int16_t>(getmaxy());
  uint8_t* pixels = framebuffer().pixels;
  for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) pixels[i] = static_cast<uint8_t>(i * 5 % 16);
  const std::vector<uint8_t> main_screen = rows(0, SCREEN_H - 1);

  testing::internal::CaptureStderr();
  screen_stash(STASH_SAVE, help_panel());
  std::memset(pixels, 9, SCREEN_W * SCREEN_H);
  screen_stash(STASH_RESTORE, help_panel());
  const std::string said = testing::internal::GetCapturedStderr();

  const std::vector<uint8_t> back = rows(87, 398);
  for (int y = 87; y <= 398; ++y)
    for (int x = 115; x <= 528; ++x)
      ASSERT_EQ(back[(y - 87) * SCREEN_W + x], main_screen[y * SCREEN_W + x])
          << "at (" << x << ", " << y << ")";
  for (const char* name : {"$.TMP", "$$.TMP"}) {
    const auto bytes = dir.read(name);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("alice's own ") + name);
    const std::string line =
        std::string("kestrim: ") + name + " is a file of another user (nobody); it is left alone\n";
    size_t count = 0;
    for (size_t at = said.find(line); at != std::string::npos; at = said.find(line, at + 1))
      ++count;
    EXPECT_EQ(count, 1u) << said;
  }
  EXPECT_TRUE(fs::is_directory(dir.file("$$$.TMP"))) << "a directory is never removed";
  EXPECT_FALSE(dir.exists("$$$$.TMP")) << "the viewer's own strip file is removed";

  // And so through the whole program: F1, X, F7.
  headless::keys("1");
  headless::ext_key(scan::F1);
  headless::keys("X");
  headless::ext_key(scan::F7);
  EXPECT_EQ(run_program(), 1);
  for (const char* name : {"$.TMP", "$$.TMP"}) {
    const auto bytes = dir.read(name);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("alice's own ") + name);
  }
  EXPECT_TRUE(fs::is_directory(dir.file("$$$.TMP")));
}

}  // namespace
