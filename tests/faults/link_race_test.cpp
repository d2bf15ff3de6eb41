// A directory's owner who swaps a directory on a link's way for a link to
// another directory, over and over, while someone else saves and reads
// there: what the swap leads to is never written and never read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "faults/faults_support.h"
#include "platform/dos_files.h"
#include "platform/test_hooks.h"
#include "support/other_user.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kOwner = 4242;  // owns the run directory and swaps
constexpr unsigned kThird = 4343;

// What the swapping child and the test share.
struct Shared {
  std::atomic<long> swaps;
  std::atomic<bool> stop;
};

struct Race {
  const char* name;
  unsigned runner;        // who saves and reads
  unsigned victim_owner;  // whose file the swapped link leads to
  mode_t victim_mode;
  bool one_part_at_a_time;
};

void PrintTo(const Race& race, std::ostream* out) { *out << race.name; }

class LinkRace : public ::testing::TestWithParam<Race> {};

std::string read_all(FILE* f) {
  std::string text;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  return text;
}

TEST_P(LinkRace, NeverWritesOrReadsWhatTheSwapLeadsTo) {
  const Race& race = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give the directories to other users";
  // The victim: a file in a directory of its owner's, reached through the
  // swapped link as other/inner/victim.
  TestDir other(false);
  fs::create_directory(other.file("inner"));
  const std::string secret = "no one but its owner reads this";
  other.write("inner/victim", secret);
  ASSERT_EQ(chown(other.file("inner/victim").c_str(), race.victim_owner, race.victim_owner), 0);
  ASSERT_EQ(chmod(other.file("inner/victim").c_str(), race.victim_mode), 0);
  ASSERT_EQ(chown(other.file("inner").c_str(), race.victim_owner, race.victim_owner), 0);
  ASSERT_EQ(chmod(other.file("inner").c_str(), 0777), 0);
  ASSERT_EQ(chmod(other.path.c_str(), 0755), 0);
  struct stat victim_before;
  ASSERT_EQ(stat(other.file("inner/victim").c_str(), &victim_before), 0);

  // The run directory: the owner's KESTRIM.ch leads to sub/inner/victim, a
  // file of the owner's own, and sub-swap is a link to the other directory.
  TestDir run(false);
  fs::create_directories(run.file("sub/inner"));
  run.write("sub/inner/victim", std::string("the owner's own table"));
  ASSERT_EQ(chmod(run.file("sub/inner/victim").c_str(), 0666), 0);
  ASSERT_EQ(symlink("sub/inner/victim", run.file("KESTRIM.ch").c_str()), 0);
  ASSERT_EQ(symlink(other.path.c_str(), run.file("sub-swap").c_str()), 0);
  ASSERT_EQ(chmod(run.path.c_str(), 0755), 0);
  for (const auto& entry : fs::recursive_directory_iterator(run.path))
    ASSERT_EQ(lchown(entry.path().c_str(), kOwner, kOwner), 0);
  ASSERT_EQ(chown(run.path.c_str(), kOwner, kOwner), 0);
  ASSERT_EQ(chmod(run.file("sub/inner").c_str(), 0777), 0);
  if (const std::string why = unreachable_for(race.runner, {run.path}); !why.empty())
    GTEST_SKIP() << why;

  void* memory =
      mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  Shared* shared = new (memory) Shared{};
  const int run_fd = open(run.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(run_fd, 0);
  const pid_t parent = getpid();
  const pid_t swapper = fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    // Ends with the test, however it ends (the death signal is set after the
    // change of user, which clears it).
    if (setresgid(kOwner, kOwner, kOwner) != 0 || setresuid(kOwner, kOwner, kOwner) != 0 ||
        prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
      shared->swaps.store(-1);
      _exit(2);
    }
    while (!shared->stop.load()) {
      if (renameat2(run_fd, "sub", run_fd, "sub-swap", RENAME_EXCHANGE) != 0) {
        shared->swaps.store(-1);
        _exit(3);
      }
      shared->swaps.fetch_add(1);
    }
    _exit(0);
  }

  // Saves and reads until each has met the link as a directory and as a
  // link to the other directory many times, however the two are scheduled.
  const int code = as_user(race.runner, [&] {
    dos_files_walk_one_part_at_a_time(race.one_part_at_a_time);
    while (shared->swaps.load() == 0) sched_yield();
    if (shared->swaps.load() < 0) return 12;
    int saved = 0, refused = 0;
    for (int round = 0; round < 5000 && (round < 300 || saved < 20 || refused < 20); ++round) {
      const std::string table = "table of round " + std::to_string(round);
      if (dos_replace_file("KESTRIM.ch", table.data(), table.size()))
        ++saved;
      else
        ++refused;
      if (FILE* f = dos_fopen("KESTRIM.ch", "rb")) {
        const std::string got = read_all(f);
        std::fclose(f);
        if (got.find("no one but") != std::string::npos) return 10;
      }
    }
    return saved >= 20 && refused >= 20 ? 0 : 11;
  });
  shared->stop.store(true);
  int status = 0;
  waitpid(swapper, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the swaps all worked";
  munmap(memory, sizeof(Shared));
  close(run_fd);

  EXPECT_NE(code, 10) << "the victim was read";
  EXPECT_EQ(code, 0) << "saves met both the directory and the link (11: not both, 12: no swap)";
  struct stat victim_after;
  ASSERT_EQ(stat(other.file("inner/victim").c_str(), &victim_after), 0);
  EXPECT_EQ(victim_after.st_ino, victim_before.st_ino) << "the victim was replaced";
  EXPECT_EQ(victim_after.st_uid, race.victim_owner);
  const auto bytes = other.read("inner/victim");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), secret);
  EXPECT_EQ(names_in(other.file("inner")), std::vector<std::string>{"victim"})
      << "nothing made beside the victim";
}

INSTANTIATE_TEST_SUITE_P(
    EveryWalk, LinkRace,
    ::testing::Values(Race{"RootAndItsOwnPrivateFile", 0, 0, 0600, false},
                      Race{"RootAndItsOwnPrivateFileOnePartAtATime", 0, 0, 0600, true},
                      Race{"AUserAndAThirdUsersFile", kNobody, kThird, 0666, false},
                      Race{"AUserAndAThirdUsersFileOnePartAtATime", kNobody, kThird, 0666, true}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
