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

#include "platform/command_runner.h"
#include "support/other_process.h"

namespace fs = std::filesystem;

namespace {

// Creates missing parent directories first, so a test can name a deep path in one call, and
// replaces a file already there. The stream is a temporary, closed at the end of its statement, so
// the text is on disk before the code under test looks for it.
void put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string get(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Gives each test a throwaway tree: prefix stands for the installation, work is where the program
// is started, xdg is the user's data root. Tests hand plan_launch the program's path under prefix,
// check the plan, and pass it to carry_out_launch, which changes the working directory and the
// choice of speech command. Both belong to the whole process, so TearDown has to put them back.
struct Installed : ::testing::Test {
  fs::path root, prefix, work, xdg;
  // Taken when the fixture is constructed, before SetUp moves into work.
  fs::path old_cwd = fs::current_path();
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/kestrim-launch-XXXXXX";
    root = mkdtemp(tmpl);
    prefix = root / "prefix";
    work = root / "work";
    xdg = root / "xdg";
    put(prefix / "bin" / "kestrim", "");
    // Written without execute permission, yet the plans below still choose it: only the user's own
    // read is passed over for not being executable.
    put(prefix / "bin" / "read", "");
    put(prefix / "share" / "kestrim" / "chip.map", "picture");
    put(prefix / "share" / "kestrim" / "help.hlp", "help");
    put(prefix / "share" / "kestrim" / "kestrim.ind", "");
    fs::create_directories(work);
    fs::current_path(work);
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    unsetenv("KESTRIM_SPEECH_COMMAND");
  }
  void TearDown() override {
    unsetenv("KESTRIM_SPEECH_COMMAND");
    forget_command_choices();
    // Leave the tree before deleting it; in a removed working directory the next fixture's
    // fs::current_path() would throw.
    fs::current_path(old_cwd);
    fs::remove_all(root);
  }
};

TEST_F(Installed, EmptyDirectoryMovesIntoSeededUserDirectory) {
  LaunchPlan plan = plan_launch((prefix / "bin" / "kestrim").string());
  EXPECT_EQ(plan.installed_data, (prefix / "share" / "kestrim").string());
  EXPECT_EQ(plan.user_data, (xdg / "kestrim").string());
  EXPECT_EQ(plan.speech_command, (prefix / "bin" / "read").string());
  ASSERT_TRUE(carry_out_launch(plan));
  EXPECT_EQ(fs::current_path(), xdg / "kestrim");
  EXPECT_EQ(get(xdg / "kestrim" / "chip.map"), "picture");
  EXPECT_EQ(get(xdg / "kestrim" / "help.hlp"), "help");
  // After the launch the bare name read resolves to the command the plan chose.
  EXPECT_EQ(check_command("read").name, (prefix / "bin" / "read").string());
}

TEST_F(Installed, SeedingNeverOverwritesWhatWasLearned) {
  // A help file the user edited, and a dictionary carried over from DOS in
  // capitals, stay as they are.
  put(xdg / "kestrim" / "help.hlp", "my own pages");
  put(xdg / "kestrim" / "KESTRIM.IND", "CAT   ");
  ASSERT_TRUE(carry_out_launch(plan_launch((prefix / "bin" / "kestrim").string())));
  EXPECT_EQ(get(xdg / "kestrim" / "help.hlp"), "my own pages");
  EXPECT_EQ(get(xdg / "kestrim" / "KESTRIM.IND"), "CAT   ");
  // Where file names ignore case, kestrim.ind exists because it is KESTRIM.IND itself. Only a
  // second, separate file means that the dictionary was seeded over.
  EXPECT_FALSE(fs::exists(xdg / "kestrim" / "kestrim.ind") &&
               !fs::equivalent(xdg / "kestrim" / "kestrim.ind", xdg / "kestrim" / "KESTRIM.IND"));
  EXPECT_EQ(get(xdg / "kestrim" / "chip.map"), "picture");
}

TEST_F(Installed, DirectoryWithPictureIsKept) {
  put(work / "CHIP.MAP", "own picture");
  LaunchPlan plan = plan_launch((prefix / "bin" / "kestrim").string());
  // An empty user_data means that the start stays where it is; the picture is recognised in
  // capitals too.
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
  // The launch above moved to the data directory, so the test goes below HOME itself before
  // planning again.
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
  // SetUp's bin/read is still there, so both candidates exist and their order alone decides.
  EXPECT_EQ(plan_launch((prefix / "bin" / "kestrim").string()).speech_command,
            (prefix / "libexec" / "kestrim" / "read").string());
}

TEST_F(Installed, TheUsersChoiceOfSpeechCommandComesFirst) {
  const fs::path own = xdg / "kestrim" / "read";
  const fs::path shipped = prefix / "bin" / "read";
  // An empty variable counts as unset, so the user's own read wins. A bare name such as my-speech
  // is kept as written, while tools/say, having a slash, becomes work/tools/say even though no
  // such file exists. The user's own choices list no needs.
  const struct {
    const char* named;  // KESTRIM_SPEECH_COMMAND, nullptr for unset
    bool own_read, own_executable;
    std::string want;
    std::vector<std::string> needs;
  } cases[] = {
      // The shipped command speaks with espeak-ng, else with spd-say.
      {nullptr, false, false, shipped.string(), {"espeak-ng", "spd-say"}},
      {nullptr, true, true, own.string(), {}},
      // A file that cannot run is no speech command.
      {nullptr, true, false, shipped.string(), {"espeak-ng", "spd-say"}},
      {"", true, true, own.string(), {}},
      {"my-speech", true, true, "my-speech", {}},
      {"/opt/speech/say", false, false, "/opt/speech/say", {}},
      // A relative path counts from where the program was started.
      {"tools/say", true, true, (work / "tools" / "say").string(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.named ? c.named : "(unset)") + (c.own_read ? " own read" : ""));
    // Each case starts without the file; otherwise the read left by one case would still be found
    // in a later one that wants none.
    fs::remove(own);
    if (c.own_read) {
      put(own, "#!/bin/sh\n");
      fs::permissions(own, c.own_executable ? fs::perms::owner_all : fs::perms::owner_read);
    }
    if (c.named) {
      setenv("KESTRIM_SPEECH_COMMAND", c.named, 1);
    } else {
      unsetenv("KESTRIM_SPEECH_COMMAND");
    }
    const LaunchPlan plan = plan_launch((prefix / "bin" / "kestrim").string());
    EXPECT_EQ(plan.speech_command, c.want);
    EXPECT_EQ(plan.speech_needs, c.needs);
  }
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
  // The same plan is carried out a second time, now from inside the user directory; its paths are
  // absolute, so they still hold.
  ASSERT_TRUE(carry_out_launch(plan));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(xdg / "kestrim"))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order. Sorting by byte value puts the capitals of KESTRIM.m0
  // first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"KESTRIM.m0", "chip.map", "help.hlp", "kestrim.ind"}))
      << "no temporary copies stay";
  EXPECT_EQ(get(xdg / "kestrim" / "chip.map"), "picture");
  EXPECT_EQ(get(xdg / "kestrim" / "KESTRIM.m0"), "learned");
}

// A start cut short during its copies leaves its temporary behind, under a
// name a later start of the same process number would choose again: the
// copy is made in a file of its own, never written over the leftover.
TEST_F(Installed, ALeftoverCopyOfAnEarlierStartNeverSpoilsTheNewCopy) {
  const fs::path leftover = xdg / "kestrim" / (".help.hlp.seed-" + std::to_string(getpid()) + "-0");
  put(leftover, "the longer half of a copy that an earlier start left");
  ASSERT_TRUE(carry_out_launch(plan_launch((prefix / "bin" / "kestrim").string())));
  EXPECT_EQ(get(xdg / "kestrim" / "help.hlp"), "help");
  EXPECT_EQ(get(xdg / "kestrim" / "chip.map"), "picture");
}

// An installed file that cannot be read to its end (here a link to this
// process's own memory, whose first page is never mapped): the start says
// so, puts neither the file nor a piece of it in the user's directory, and
// makes the other copies.
TEST_F(Installed, ACopyThatFailsHalfwayLeavesNothingBehind) {
  fs::create_symlink("/proc/self/mem", prefix / "share" / "kestrim" / "broken.dat");
  testing::internal::CaptureStderr();
  const bool started = carry_out_launch(plan_launch((prefix / "bin" / "kestrim").string()));
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started);
  EXPECT_NE(said.find("cannot copy " + (prefix / "share" / "kestrim" / "broken.dat").string()),
            std::string::npos)
      << said;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(xdg / "kestrim"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"chip.map", "help.hlp", "kestrim.ind"}));
}

// Another KESTRIM runs there: the start goes in, puts no file there, and
// start-up then finds the directory taken.
TEST_F(Installed, UserDirectoryInUseIsEnteredButNotSeeded) {
  fs::create_directories(xdg / "kestrim");
  // Lives to the end of the test, so the directory is still held while the launch runs.
  OtherProcess running(xdg / "kestrim");
  ASSERT_TRUE(running.holds());
  ASSERT_TRUE(carry_out_launch(plan_launch((prefix / "bin" / "kestrim").string())));
  EXPECT_EQ(fs::current_path(), xdg / "kestrim");
  EXPECT_TRUE(fs::is_empty(xdg / "kestrim"));
}

TEST_F(Installed, UserDirectoryThatCannotBeMadeIsReported) {
  // A regular file at xdg stops any directory from being made below it, even for the superuser,
  // whom permission bits would not stop.
  put(xdg, "a file where the directory should be");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(carry_out_launch(plan_launch((prefix / "bin" / "kestrim").string())));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot create"), std::string::npos);
  EXPECT_EQ(fs::current_path(), work);
}

// Needs no fixture: it only plans, and with no installed data found for that path there is no user
// directory to move to.
TEST(NotInstalled, BuildTreeProgramStaysInItsDirectory) {
  LaunchPlan plan = plan_launch("/nonexistent/build/kestrim");
  EXPECT_TRUE(plan.installed_data.empty());
  EXPECT_TRUE(plan.user_data.empty());
}

}  // namespace
