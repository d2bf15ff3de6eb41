// The installed program's start in the user's data directory.
#include "shell/launcher.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/other_process.h"

namespace fs = std::filesystem;

namespace {

void put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string get(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Installed : ::testing::Test {
  fs::path root, prefix, work, xdg;
  fs::path old_cwd = fs::current_path();
  void SetUp() override {
    char tmpl[] = "/tmp/kestrim-launch-XXXXXX";
    root = mkdtemp(tmpl);
    prefix = root / "prefix";
    work = root / "work";
    xdg = root / "xdg";
    put(prefix / "bin" / "kestrim", "");
    put(prefix / "bin" / "read", "");
    put(prefix / "share" / "kestrim" / "chip.map", "picture");
    put(prefix / "share" / "kestrim" / "help.hlp", "help");
    put(prefix / "share" / "kestrim" / "kestrim.ind", "");
    fs::create_directories(work);
    fs::current_path(work);
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  }
  void TearDown() override {
    fs::current_path(old_cwd);
    fs::remove_all(root);
  }
};

TEST_F(Installed, EmptyDirectoryMovesIntoSeededUserDirectory) {
  LaunchPlan plan = plan_launch((prefix / "bin" / "kestrim").string());
  EXPECT_EQ(plan.installed_data, (prefix / "share" / "kestrim").string());
  EXPECT_EQ(plan.user_data, (xdg / "kestrim").string());
  EXPECT_EQ(plan.speech_dir, (prefix / "bin").string());
  ASSERT_TRUE(carry_out_launch(plan));
  EXPECT_EQ(fs::current_path(), xdg / "kestrim");
  EXPECT_EQ(get(xdg / "kestrim" / "chip.map"), "picture");
  EXPECT_EQ(get(xdg / "kestrim" / "help.hlp"), "help");
  std::string path = getenv("PATH");
  EXPECT_EQ(path.rfind((prefix / "bin").string() + ":", 0), 0u);
}

TEST_F(Installed, SeedingNeverOverwritesWhatWasLearned) {
  // A help file the user edited, and a dictionary carried over from DOS in
  // capitals, stay as they are.
  put(xdg / "kestrim" / "help.hlp", "my own pages");
  put(xdg / "kestrim" / "KESTRIM.IND", "CAT   ");
  ASSERT_TRUE(carry_out_launch(plan_launch((prefix / "bin" / "kestrim").string())));
  EXPECT_EQ(get(xdg / "kestrim" / "help.hlp"), "my own pages");
  EXPECT_EQ(get(xdg / "kestrim" / "KESTRIM.IND"), "CAT   ");
  EXPECT_FALSE(fs::exists(xdg / "kestrim" / "kestrim.ind") &&
               !fs::equivalent(xdg / "kestrim" / "kestrim.ind", xdg / "kestrim" / "KESTRIM.IND"));
  EXPECT_EQ(get(xdg / "kestrim" / "chip.map"), "picture");
}

TEST_F(Installed, DirectoryWithPictureIsKept) {
  put(work / "CHIP.MAP", "own picture");
  LaunchPlan plan = plan_launch((prefix / "bin" / "kestrim").string());
  EXPECT_TRUE(plan.user_data.empty());
  ASSERT_TRUE(carry_out_launch(plan));
  EXPECT_EQ(fs::current_path(), work);
}

TEST_F(Installed, PictureLeftInHomeDoesNotMakeHomeARunDirectory) {
  // Menu starts begin in ~; a chip.map the converter wrote there must not
  // keep them out of the data directory. A directory below ~ still counts.
  setenv("HOME", work.c_str(), 1);
  put(work / "chip.map", "made by the converter");
  LaunchPlan plan = plan_launch((prefix / "bin" / "kestrim").string());
  EXPECT_EQ(plan.user_data, (xdg / "kestrim").string());
  ASSERT_TRUE(carry_out_launch(plan));
  EXPECT_EQ(fs::current_path(), xdg / "kestrim");
  EXPECT_EQ(get(xdg / "kestrim" / "chip.map"), "picture");

  put(work / "dos" / "CHIP.MAP", "own picture");
  fs::current_path(work / "dos");
  EXPECT_TRUE(plan_launch((prefix / "bin" / "kestrim").string()).user_data.empty());
}

TEST_F(Installed, HomeIsUsedWithoutXdgDataHome) {
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", (root / "home").c_str(), 1);
  EXPECT_EQ(plan_launch((prefix / "bin" / "kestrim").string()).user_data,
            (root / "home" / ".local" / "share" / "kestrim").string());
}

TEST_F(Installed, InstalledSpeechCommandComesBeforeOneBesideTheProgram) {
  // A system whose bin directory has a `read` of its own.
  put(prefix / "libexec" / "kestrim" / "read", "");
  EXPECT_EQ(plan_launch((prefix / "bin" / "kestrim").string()).speech_dir,
            (prefix / "libexec" / "kestrim").string());
}

TEST_F(Installed, RelativeXdgDataHomeCountsAsUnset) {
  setenv("XDG_DATA_HOME", "relative/data", 1);
  setenv("HOME", (root / "home").c_str(), 1);
  EXPECT_EQ(plan_launch((prefix / "bin" / "kestrim").string()).user_data,
            (root / "home" / ".local" / "share" / "kestrim").string());
}

TEST_F(Installed, LostFileIsSeededAgainAndNothingElseIsLeftBehind) {
  const LaunchPlan plan = plan_launch((prefix / "bin" / "kestrim").string());
  ASSERT_TRUE(carry_out_launch(plan));
  fs::remove(xdg / "kestrim" / "chip.map");
  put(xdg / "kestrim" / "KESTRIM.m0", "learned");
  ASSERT_TRUE(carry_out_launch(plan));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(xdg / "kestrim"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"KESTRIM.m0", "chip.map", "help.hlp", "kestrim.ind"}))
      << "no temporary copies stay";
  EXPECT_EQ(get(xdg / "kestrim" / "chip.map"), "picture");
  EXPECT_EQ(get(xdg / "kestrim" / "KESTRIM.m0"), "learned");
}

// Another KESTRIM runs there: the start goes in, puts no file there, and
// start-up then finds the directory taken.
TEST_F(Installed, UserDirectoryInUseIsEnteredButNotSeeded) {
  fs::create_directories(xdg / "kestrim");
  OtherProcess running(xdg / "kestrim");
  ASSERT_TRUE(running.holds());
  ASSERT_TRUE(carry_out_launch(plan_launch((prefix / "bin" / "kestrim").string())));
  EXPECT_EQ(fs::current_path(), xdg / "kestrim");
  EXPECT_TRUE(fs::is_empty(xdg / "kestrim"));
}

TEST_F(Installed, UserDirectoryThatCannotBeMadeIsReported) {
  put(xdg, "a file where the directory should be");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(carry_out_launch(plan_launch((prefix / "bin" / "kestrim").string())));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot create"), std::string::npos);
  EXPECT_EQ(fs::current_path(), work);
}

TEST(NotInstalled, BuildTreeProgramStaysInItsDirectory) {
  LaunchPlan plan = plan_launch("/nonexistent/build/kestrim");
  EXPECT_TRUE(plan.installed_data.empty());
  EXPECT_TRUE(plan.user_data.empty());
}

}  // namespace
