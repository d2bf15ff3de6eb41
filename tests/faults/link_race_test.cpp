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

// A child of kOwner's that swaps the entries a and b of dir, over and over,
// until stopped; it ends with the test, however the test ends.
class Swapper {
 public:
  Swapper(const std::string& dir, const char* a, const char* b) {
    void* memory =
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    shared_ = new (memory) Shared{};
    const int dir_fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const pid_t parent = getpid();
    child_ = dir_fd < 0 ? -1 : fork();
    if (child_ == 0) {
      // The death signal is set after the change of user, which clears it.
      if (setresgid(kOwner, kOwner, kOwner) != 0 || setresuid(kOwner, kOwner, kOwner) != 0 ||
          prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
        shared_->swaps.store(-1);
        _exit(2);
      }
      while (!shared_->stop.load()) {
        if (renameat2(dir_fd, a, dir_fd, b, RENAME_EXCHANGE) != 0) {
          shared_->swaps.store(-1);
          _exit(3);
        }
        shared_->swaps.fetch_add(1);
      }
      _exit(0);
    }
    if (dir_fd >= 0) close(dir_fd);
  }
  ~Swapper() {
    if (started() && !stopped_) stop();
    if (shared_) munmap(shared_, sizeof(Shared));
  }
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;
  bool started() const { return shared_ && child_ > 0; }
  // Waits for the first swap; false when the child could not swap.
  bool swapping() const {
    while (shared_->swaps.load() == 0) sched_yield();
    return shared_->swaps.load() > 0;
  }
  // Stops the child; whether every swap worked.
  bool stop() {
    stopped_ = true;
    shared_->stop.store(true);
    int status = 0;
    return waitpid(child_, &status, 0) == child_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  Shared* shared_ = nullptr;
  pid_t child_ = -1;
  bool stopped_ = false;
};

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

  Swapper swapper(run.path, "sub", "sub-swap");
  ASSERT_TRUE(swapper.started());

  // Saves and reads until each has met the link as a directory and as a
  // link to the other directory many times, however the two are scheduled.
  const int code = as_user(race.runner, [&] {
    dos_files_walk_one_part_at_a_time(race.one_part_at_a_time);
    if (!swapper.swapping()) return 12;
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
  EXPECT_TRUE(swapper.stop()) << "the swaps all worked";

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

// The directory's owner swaps the data file itself for a link to a file of
// the superuser's own, for a directory or for a FIFO no one writes to, while
// the superuser reads it: the file opened is always the owner's plain file or
// none, and opening never waits.
enum class SwappedFor { LINK, DIRECTORY, FIFO };

struct LastPart {
  const char* name;
  SwappedFor swapped_for;
};

void PrintTo(const LastPart& last, std::ostream* out) { *out << last.name; }

class LastPartRace : public ::testing::TestWithParam<LastPart> {};

TEST_P(LastPartRace, OpensTheOwnersPlainFileOrNone) {
  const LastPart& last = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give the directory to another user";
  TestDir other(false);
  const std::string secret = "no one but its owner reads this";
  other.write("victim", secret);
  ASSERT_EQ(chmod(other.file("victim").c_str(), 0600), 0);
  TestDir run(false);
  const std::string table = "the owner's own table";
  run.write("KESTRIM.ch", table);
  ASSERT_EQ(chmod(run.file("KESTRIM.ch").c_str(), 0666), 0);
  if (last.swapped_for == SwappedFor::LINK)
    ASSERT_EQ(symlink(other.file("victim").c_str(), run.file("swap").c_str()), 0);
  else if (last.swapped_for == SwappedFor::DIRECTORY)
    fs::create_directory(run.file("swap"));
  else
    ASSERT_EQ(mkfifo(run.file("swap").c_str(), 0666), 0);
  for (const char* name : {"KESTRIM.ch", "swap"})
    ASSERT_EQ(lchown(run.file(name).c_str(), kOwner, kOwner), 0);
  ASSERT_EQ(chown(run.path.c_str(), kOwner, kOwner), 0);
  ASSERT_EQ(chmod(run.path.c_str(), 0755), 0);

  Swapper swapper(run.path, "KESTRIM.ch", "swap");
  ASSERT_TRUE(swapper.started());
  const int code = as_user(0, [&] {
    // An open that waits for a writer would wait for ever: it ends here.
    alarm(60);
    if (!swapper.swapping()) return 12;
    // Many rounds: the swap falls between the look at the name and the open
    // in only a few of every thousand, however the two are scheduled, and it
    // must fall there often enough for any fault there to show.
    int opened = 0, refused = 0;
    for (int round = 0; round < 20000; ++round) {
      FILE* f = dos_fopen("KESTRIM.ch", "rb");
      if (!f) {
        ++refused;
        continue;
      }
      struct stat st;
      const bool plain = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
      const std::string got = plain ? read_all(f) : "";
      std::fclose(f);
      if (!plain) return 13;
      if (got != table) return 10;
      ++opened;
    }
    return opened >= 20 && refused >= 20 ? 0 : 11;
  });
  EXPECT_TRUE(swapper.stop()) << "the swaps all worked";
  EXPECT_NE(code, 10) << "the victim was read";
  EXPECT_NE(code, 13) << "something other than a plain file was opened";
  EXPECT_NE(code, -1) << "an open waited";
  EXPECT_EQ(code, 0) << "reads met both the file and what it is swapped for (11: not both, 12: "
                        "no swap)";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, LastPartRace,
                         ::testing::Values(LastPart{"ForALinkToTheSuperusersFile",
                                                    SwappedFor::LINK},
                                           LastPart{"ForADirectory", SwappedFor::DIRECTORY},
                                           LastPart{"ForAFifo", SwappedFor::FIFO}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
