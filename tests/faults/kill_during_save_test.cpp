// The program killed outright (kill -9) at random moments while it saves,
// again and again: the learned files it leaves are always one whole version,
// the earlier or a new one, never a mixture, a cut-off file or a temporary
// file taken for the real one.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "common/settings.h"
#include "dict/dictionary.h"
#include "engine/bit_memory.h"
#include "engine/conversation.h"
#include "engine/learned_files.h"
#include "faults/faults_support.h"
#include "platform/dos_files.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "support/other_user.h"
#include "support/test_env.h"

namespace {

constexpr int kKills = 120;

// Every word of version v's memory is v; every entry of its table is v's low
// byte. A file holding parts of two versions is then plain to see.
void learn_version(uint32_t v) {
  for (uint16_t& word : bit_memory) word = static_cast<uint16_t>(v);
  std::memset(char_table, static_cast<int>(v & 0xFF), sizeof char_table);
}

// Tells through started once its first save is whole, so that every kill
// falls among the saves that follow, however slow the machine.
[[noreturn]] void save_forever(uint32_t first, int started) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  for (uint32_t v = first;; ++v) {
    learn_version(v);
    save_learned();
    if (v == first && (write(started, "s", 1) != 1 || close(started) != 0)) _exit(3);
  }
}

// The version a file holds whole, or -1 with the reason in why.
long whole_memory_version(const std::vector<unsigned char>& m0, std::string* why) {
  if (m0.size() != 32775)
    return *why = "KESTRIM.m0 has " + std::to_string(m0.size()) + " bytes", -1;
  if (std::memcmp(m0.data(), "KESTRIM", 7) != 0) return *why = "KESTRIM.m0's header is wrong", -1;
  const int v = m0[7] | m0[8] << 8;
  for (size_t i = 7; i + 1 < m0.size(); i += 2)
    if ((m0[i] | m0[i + 1] << 8) != v) return *why = "KESTRIM.m0 mixes two versions", -1;
  return v;
}

long whole_table_version(const std::vector<unsigned char>& ch, std::string* why) {
  if (ch.size() != 266) return *why = "KESTRIM.ch has " + std::to_string(ch.size()) + " bytes", -1;
  if (ch[5] != 0x03 || ch[6] != 0x01) return *why = "KESTRIM.ch's length field is wrong", -1;
  for (size_t i = 7; i < ch.size(); ++i)
    if (ch[i] != ch[7]) return *why = "KESTRIM.ch mixes two versions", -1;
  return ch[7];
}

TEST(KillDuringSave, LeavesOnlyWholeVersionsOfBothLearnedFiles) {
  TestDir dir(false);
  std::memcpy(prog_name, "KESTRIM", 8);
  dict_dirty = 0;  // only the two learned files are saved
  learn_version(0);
  save_learned();

  // The moments are random but the same in every run, so a failure can be
  // met again.
  std::mt19937 random(20261224);
  std::uniform_int_distribution<int> pause_us(0, 15000);

  for (int kill_number = 0; kill_number < kKills; ++kill_number) {
    // Versions of 16 bits: every child starts above all that came before.
    const uint32_t first = static_cast<uint32_t>(kill_number + 1) * 500;
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(started[0]);
      save_forever(first, started[1]);
    }
    close(started[1]);
    char byte = 0;
    ASSERT_EQ(read(started[0], &byte, 1), 1) << "the first save of kill " << kill_number;
    close(started[0]);
    usleep(static_cast<useconds_t>(pause_us(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    std::string why;
    const long memory = whole_memory_version(dir.read("KESTRIM.m0"), &why);
    ASSERT_GE(memory, 0) << why << " after kill " << kill_number;
    ASSERT_GE(whole_table_version(dir.read("KESTRIM.ch"), &why), 0)
        << why << " after kill " << kill_number;
    ASSERT_GE(memory, static_cast<long>(first)) << "older than the child's first whole save";

    // The program's own reader, as at the next start, finds that version
    // under the real name, whatever temporary files the kill left beside it.
    ASSERT_EQ(dos_resolve("KESTRIM.m0"), "KESTRIM.m0");
    ASSERT_EQ(dos_resolve("KESTRIM.ch"), "KESTRIM.ch");
    std::memset(bit_memory, 0xEE, sizeof bit_memory);
    memory_op(0, MEMORY_LOAD);
    for (uint16_t word : bit_memory) ASSERT_EQ(word, static_cast<uint16_t>(memory));
  }

  int strays = 0;
  for (const std::string& name : names_in(dir.path)) {
    if (name == "KESTRIM.m0" || name == "KESTRIM.ch") continue;
    // Only the hidden temporaries of interrupted saves, never a name that a
    // case-blind look-up of a learned file could take.
    EXPECT_EQ(name[0], '.') << name;
    ++strays;
  }
  std::printf("%d kills, %d interrupted saves left a temporary file\n", kKills, strays);
}

// Where the directory takes no new files the learned files are written over
// in place. A terminal signal (a kill, a hang-up, the session ending) only
// asks the program to end: the save under way is finished first, so even
// there the files are always one whole version. Only a kill that cannot be
// caught can cut such a save short.
TEST(KillDuringSave, ATerminalSignalDuringAnInPlaceSaveLeavesWholeFiles) {
  if (geteuid() != 0) GTEST_SKIP() << "the directory is given to nobody by the superuser";
  TestDir dir(false);
  std::memcpy(prog_name, "KESTRIM", 8);
  dict_dirty = 0;
  learn_version(0);
  save_learned();
  // The directory stays the superuser's; the files are nobody's, and nobody
  // saves them.
  for (const char* name : {"KESTRIM.m0", "KESTRIM.ch"})
    ASSERT_EQ(chown(dir.file(name).c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
  if (const std::string why = unreachable_for(kNobody, {dir.path}); !why.empty())
    GTEST_SKIP() << why;
  const std::vector<std::string> names = names_in(dir.path);
  struct stat before;
  ASSERT_EQ(stat(dir.file("KESTRIM.m0").c_str(), &before), 0);

  std::mt19937 random(20261225);
  std::uniform_int_distribution<int> pause_us(0, 15000);
  constexpr int kSignals = 40;
  for (int n = 0; n < kSignals; ++n) {
    const uint32_t first = static_cast<uint32_t>(n + 1) * 500;
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(started[0]);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(125);
      platform_install_signal_handlers();
      for (uint32_t v = first; !platform_quit_requested(); ++v) {
        learn_version(v);
        save_learned();
        if (v == first && (write(started[1], "s", 1) != 1 || close(started[1]) != 0)) _exit(3);
      }
      _exit(0);
    }
    close(started[1]);
    char byte = 0;
    ASSERT_EQ(read(started[0], &byte, 1), 1) << "the first save of signal " << n;
    close(started[0]);
    usleep(static_cast<useconds_t>(pause_us(random)));
    ASSERT_EQ(kill(child, n % 2 ? SIGHUP : SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    std::string why;
    const long memory = whole_memory_version(dir.read("KESTRIM.m0"), &why);
    ASSERT_GE(memory, static_cast<long>(first)) << why << " after signal " << n;
    ASSERT_EQ(whole_table_version(dir.read("KESTRIM.ch"), &why), memory & 0xFF)
        << why << " after signal " << n;
  }
  struct stat after;
  ASSERT_EQ(stat(dir.file("KESTRIM.m0").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
  EXPECT_EQ(names_in(dir.path), names) << "and no other file made";
}

}  // namespace
