// A second KESTRIM in a directory where one already runs: it says so and
// ends before it touches any file there.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/key_codes.h"
#include "platform/backend/headless/headless.h"
#include "platform/dos_files.h"
#include "shell/shell.h"
#include "support/other_process.h"
#include "support/other_user.h"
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
  EXPECT_EQ(errors, "kestrim: " + said + "\n") << "where a shell or a service log looks";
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

// At a terminal, or with 2>&1, standard output and standard error are one
// file: the line is there once.
TEST(SecondStart, SaysSoOnceWhereStandardErrorIsStandardOutput) {
  TestDir dir;
  OtherProcess first(dir.path);
  ASSERT_TRUE(first.holds());
  const std::string log = dir.file("log");
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
  ASSERT_GE(fd, 0);
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = dup(1), saved_err = dup(2);
  dup2(fd, 1);
  dup2(fd, 2);
  const int code = run_program();
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  close(fd);
  EXPECT_EQ(code, EXIT_ALREADY_RUNNING);
  std::ifstream in(log);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, "KESTRIM is already running in " + fs::current_path().string() +
                         ". Only one can use the files there; this one ends.\n");
}

TEST(SecondStart, TheSameProgramStartedAgainInItsOwnDirectoryRuns) {
  TestDir dir;
  for (int run = 0; run < 2; ++run) {
    headless::keys("1");
    headless::ext_key(scan::F7);
    EXPECT_EQ(run_program(), 1) << "run " << run;
  }
}

// A directory of someone else's that this user may enter but not list (mode
// 711), with files the user may use: the lock is taken on the picture, so a
// second start there meets the first; where the picture is only a link, no
// lock can be taken at all.
TEST(SecondStart, TwoStartsInADirectoryThatCannotBeListedMeetOnTheLock) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can start as another user";
  constexpr uid_t nobody = 65534;
  TestDir dir;
  // The picture a link leads to where no lock can be taken: a copy nobody
  // may read, not the build tree's.
  const SharedCopies installed({data_dir() + "/chip.map"});
  for (const std::string& name : names_in(dir.path))
    ASSERT_EQ(chmod(dir.file(name).c_str(), 0666), 0) << name;
  ASSERT_EQ(chmod(dir.path.c_str(), 0711), 0);
  if (const std::string why = unreachable_for(nobody, {dir.path, installed.path()}); !why.empty())
    GTEST_SKIP() << why;

  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    close(ready[0]);
    close(release[1]);
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(125);
    const char took = dos_lock_directory(".") == DirectoryLock::TAKEN ? 'y' : 'n';
    if (write(ready[1], &took, 1) != 1) _exit(2);
    char c;
    while (read(release[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char took = 'n';
  EXPECT_EQ(read(ready[0], &took, 1), 1);
  close(ready[0]);
  EXPECT_EQ(took, 'y') << "the first start took the lock";

  const auto run = [] {
    headless::keys("1");
    headless::ext_key(scan::F7);
    return run_program();
  };
  EXPECT_EQ(as_user(nobody, run), EXIT_ALREADY_RUNNING) << "the second start ends";
  close(release[1]);
  waitpid(first, nullptr, 0);
  EXPECT_EQ(as_user(nobody, run), 1) << "once the first has gone a start runs";

  fs::remove(dir.file("chip.map"));
  fs::create_symlink(installed.file("chip.map"), dir.file("chip.map"));
  const std::string errors = "/tmp/kestrim-no-lock-" + std::to_string(getpid());
  EXPECT_EQ(as_user(nobody,
                    [&] {
                      const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                      if (fd < 0 || dup2(fd, 2) != 2) return 99;
                      return run();
                    }),
            1)
      << "where no lock can be taken the start goes on";
  std::string said;
  if (FILE* f = std::fopen(errors.c_str(), "rb")) {
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) said.append(buf, n);
    std::fclose(f);
  }
  std::remove(errors.c_str());
  EXPECT_NE(said.find("kestrim: no lock can be taken in " + dir.path + ";"), std::string::npos)
      << said;
  chmod(dir.path.c_str(), 0755);
}

}  // namespace
