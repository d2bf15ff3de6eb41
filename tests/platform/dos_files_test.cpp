// DOS-style files on a file system that tells case apart.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/test_hooks.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> bytes_of(const std::string& text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

std::vector<std::string> names_in(const TestDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_stream(FILE* f) {
  std::string text;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  return text;
}

// Runs dos_replace_file in a child process that, when the tests run as root,
// gives up root first, so a read-only directory stops it as it stops a user.
bool replaced_without_privileges(const char* name, const std::string& text) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(dos_replace_file(name, text.data(), text.size()) ? 1 : 0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return true;
  return WEXITSTATUS(status) != 0;
}

TEST(DosFiles, NamesAreFoundWithoutRegardToCase) {
  TestDir dir(false);
  dir.write("KESTRIM.ind", "CAT   ");
  EXPECT_EQ(dos_resolve("kestrim.ind"), "KESTRIM.ind");
  EXPECT_TRUE(dos_exists("kestrim.IND"));
  FILE* f = dos_fopen("kestrim.ind", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dos_file_length(f), 6);
  EXPECT_EQ(read_stream(f), "CAT   ");
  std::fclose(f);

  // Writing through the other spelling changes the one file.
  f = dos_fopen("kestrim.IND", "r+b");
  ASSERT_NE(f, nullptr);
  std::fputs("DOG", f);
  std::fclose(f);
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"KESTRIM.ind"}));
  EXPECT_EQ(dir.read("KESTRIM.ind"), bytes_of("DOG   "));

  EXPECT_TRUE(dos_remove("kestrim.ind"));
  EXPECT_FALSE(dir.exists("KESTRIM.ind"));
  EXPECT_FALSE(dos_remove("kestrim.ind"));
}

TEST(DosFiles, ANewFileKeepsTheSpellingAskedFor) {
  TestDir dir(false);
  FILE* f = dos_fopen("KESTRIM.m0", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"KESTRIM.m0"}));
  EXPECT_FALSE(dos_exists("kestrim.ch"));
  EXPECT_EQ(dos_fopen("kestrim.ch", "rb"), nullptr);
}

TEST(DosFiles, NamesWithADirectoryAreLookedUpThere) {
  TestDir dir(false);
  fs::create_directory(dir.file("Sub"));
  dir.write("Sub/HELP.HLP", "x");
  EXPECT_EQ(dos_resolve("Sub/help.hlp"), "Sub/HELP.HLP");
  EXPECT_EQ(dos_resolve((dir.path + "/Sub/Help.hlp").c_str()), dir.path + "/Sub/HELP.HLP");
  // Only the last part of the name is case-blind.
  EXPECT_EQ(dos_resolve("sub/help.hlp"), "sub/help.hlp");
}

TEST(DosFiles, ReplaceFileRenamesOverTheExistingName) {
  TestDir dir(false);
  dir.write("KESTRIM.M0", "old");
  // A second name for the old file shows it was never rewritten in place: a
  // crash halfway leaves either the old bytes or the new ones.
  ASSERT_EQ(link(dir.file("KESTRIM.M0").c_str(), dir.file("old-copy").c_str()), 0);
  ASSERT_TRUE(dos_replace_file("KESTRIM.m0", "new contents", 12));
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"KESTRIM.M0", "old-copy"}));
  EXPECT_EQ(dir.read("KESTRIM.M0"), bytes_of("new contents"));
  EXPECT_EQ(dir.read("old-copy"), bytes_of("old"));

  ASSERT_TRUE(dos_replace_file("KESTRIM.ch", "", 0));
  EXPECT_TRUE(dir.exists("KESTRIM.ch"));
  EXPECT_TRUE(dir.read("KESTRIM.ch").empty());
}

TEST(DosFiles, ReplaceFileLeavesTheOldFileWholeWhenWritingFails) {
  TestDir dir(false);
  dir.write("KESTRIM.m0", "learned");
  dos_files_fail_writes(true);
  EXPECT_FALSE(dos_replace_file("KESTRIM.m0", "lost", 4));
  dos_files_fail_writes(false);
  EXPECT_EQ(dir.read("KESTRIM.m0"), bytes_of("learned"));
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"KESTRIM.m0"}));  // no temporary left

  ASSERT_EQ(chmod(dir.path.c_str(), 0555), 0);
  EXPECT_FALSE(replaced_without_privileges("KESTRIM.m0", "lost"));
  chmod(dir.path.c_str(), 0755);
  EXPECT_EQ(dir.read("KESTRIM.m0"), bytes_of("learned"));
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"KESTRIM.m0"}));
}

TEST(DosFiles, ReplaceFileClearsOnlyItsOwnTemporariesLeftByAKilledSave) {
  TestDir dir(false);
  dir.write("KESTRIM.m0", "learned");
  dir.write(".KESTRIM.m0.kestrim-save-a1b2c3", "torn");     // from a save killed long ago
  dir.write(".KESTRIM.m0.kestrim-save-d4e5f6", "writing");  // a save that may still run
  dir.write(".KESTRIM.ch.kestrim-save-a1b2c3", "torn");     // another file's: left to its save
  // Files of the user's that only look like temporaries, however old.
  dir.write(".KESTRIM.m0.backup", "mine");
  dir.write(".KESTRIM.m0.2025-1", "mine");
  dir.write(".KESTRIM.m0.a1b2c3", "mine");
  const struct timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const char* name : {".KESTRIM.m0.kestrim-save-a1b2c3", ".KESTRIM.ch.kestrim-save-a1b2c3",
                           ".KESTRIM.m0.backup", ".KESTRIM.m0.2025-1", ".KESTRIM.m0.a1b2c3"})
    ASSERT_EQ(utimensat(AT_FDCWD, dir.file(name).c_str(), old_times, 0), 0) << name;
  // Another user's, however old, is no save of this user's.
  const bool as_root = geteuid() == 0;
  if (as_root) {
    dir.write(".KESTRIM.m0.kestrim-save-g7h8i9", "theirs");
    ASSERT_EQ(chown(dir.file(".KESTRIM.m0.kestrim-save-g7h8i9").c_str(), 65534, 65534), 0);
    ASSERT_EQ(
        utimensat(AT_FDCWD, dir.file(".KESTRIM.m0.kestrim-save-g7h8i9").c_str(), old_times, 0), 0);
    // Nor is a link of another user's under such a name, whatever it leads
    // to: an old file of the superuser's here.
    dir.write("old-file", "root's");
    ASSERT_EQ(utimensat(AT_FDCWD, dir.file("old-file").c_str(), old_times, 0), 0);
    ASSERT_EQ(symlink("old-file", dir.file(".KESTRIM.m0.kestrim-save-j1k2l3").c_str()), 0);
    ASSERT_EQ(lchown(dir.file(".KESTRIM.m0.kestrim-save-j1k2l3").c_str(), 65534, 65534), 0);
  }
  ASSERT_TRUE(dos_replace_file("KESTRIM.m0", "new", 3));
  std::vector<std::string> left = {".KESTRIM.ch.kestrim-save-a1b2c3",
                                   ".KESTRIM.m0.2025-1",
                                   ".KESTRIM.m0.a1b2c3",
                                   ".KESTRIM.m0.backup",
                                   ".KESTRIM.m0.kestrim-save-d4e5f6",
                                   "KESTRIM.m0"};
  if (as_root) {
    left.insert(left.end() - 1, ".KESTRIM.m0.kestrim-save-g7h8i9");
    left.insert(left.end() - 1, ".KESTRIM.m0.kestrim-save-j1k2l3");
    left.push_back("old-file");
  }
  EXPECT_EQ(names_in(dir), left);
  for (const char* name : {".KESTRIM.m0.backup", ".KESTRIM.m0.2025-1", ".KESTRIM.m0.a1b2c3"})
    EXPECT_EQ(dir.read(name), bytes_of("mine")) << name;
}

// A link to a file whose name is as long as a directory takes: the
// temporary's name is no longer than that, and the save goes through, again
// and again, with nothing left beside the file.
TEST(DosFiles, ReplaceFileSavesAFileOfTheLongestName) {
  TestDir dir(false);
  const std::string longest(NAME_MAX, 'n');
  dir.write(longest, "old");
  ASSERT_EQ(symlink(longest.c_str(), dir.file("KESTRIM.ch").c_str()), 0);
  for (const char* table : {"first", "second"}) {
    ASSERT_TRUE(dos_replace_file("KESTRIM.ch", table, std::strlen(table))) << table;
    EXPECT_EQ(dir.read(longest), bytes_of(table));
  }
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"KESTRIM.ch", longest}));
}

// A private file stays private and a shared one shared, whatever the umask
// of the run that saves it.
TEST(DosFiles, ReplaceFileKeepsTheFilesMode) {
  TestDir dir(false);
  for (const mode_t mask : {mode_t(022), mode_t(077)}) {
    for (const mode_t mode : {mode_t(0600), mode_t(0664), mode_t(0640)}) {
      dir.write("KESTRIM.m0", "old");
      ASSERT_EQ(chmod(dir.file("KESTRIM.m0").c_str(), mode), 0);
      const mode_t was = umask(mask);
      const bool saved = dos_replace_file("KESTRIM.m0", "new", 3);
      umask(was);
      ASSERT_TRUE(saved);
      struct stat st;
      ASSERT_EQ(stat(dir.file("KESTRIM.m0").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << "mode " << mode << " umask " << mask;
      EXPECT_EQ(dir.read("KESTRIM.m0"), bytes_of("new"));
    }
    // A file made by the save takes the umask of the run.
    fs::remove(dir.file("KESTRIM.m0"));
    const mode_t was = umask(mask);
    const bool made = dos_replace_file("KESTRIM.m0", "new", 3);
    umask(was);
    ASSERT_TRUE(made);
    struct stat st;
    ASSERT_EQ(stat(dir.file("KESTRIM.m0").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << "umask " << mask;
  }
  // The superuser's save of another user's file leaves it that user's, in
  // its own group.
  if (geteuid() == 0) {
    dir.write("KESTRIM.m0", "old");
    ASSERT_EQ(chown(dir.file("KESTRIM.m0").c_str(), 65534, 4343), 0);
    ASSERT_EQ(chmod(dir.file("KESTRIM.m0").c_str(), 0666), 0);
    ASSERT_TRUE(dos_replace_file("KESTRIM.m0", "new", 3));
    struct stat st;
    ASSERT_EQ(stat(dir.file("KESTRIM.m0").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 4343u);
  }
}

// Opened to be written afresh ("wb", "w+b"), a file this user may not write
// is refused whole: it is cut only once it is seen to be one that may be
// written (the superuser, whom the system lets write it, included).
TEST(DosFiles, AFileThatMayNotBeWrittenIsNeverCutByAnOpen) {
  TestDir dir(false);
  dir.write("KESTRIM.ind", "CAT   DOG   ");
  ASSERT_EQ(chmod(dir.file("KESTRIM.ind").c_str(), 0444), 0);
  for (const char* mode : {"wb", "w+b"}) {
    EXPECT_EQ(dos_fopen("kestrim.ind", mode), nullptr) << mode;
    EXPECT_EQ(dir.read("KESTRIM.ind"), bytes_of("CAT   DOG   ")) << mode;
  }
  chmod(dir.file("KESTRIM.ind").c_str(), 0644);
}

// For the superuser the mode decides as for anyone: the group's bits for a
// file of its group, another user's however the others' bits read.
TEST(DosFiles, TheSuperuserReadsAFileOfItsGroupByTheGroupsBits) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
  TestDir dir(false);
  dir.write("KESTRIM.ch", "table");
  ASSERT_EQ(chown(dir.file("KESTRIM.ch").c_str(), 65534, 0), 0);
  for (const auto& [mode, readable] : {std::pair{mode_t(0640), true}, {mode_t(0604), false}}) {
    ASSERT_EQ(chmod(dir.file("KESTRIM.ch").c_str(), mode), 0);
    FILE* f = dos_fopen("KESTRIM.ch", "rb");
    EXPECT_EQ(f != nullptr, readable) << std::oct << mode;
    if (f) std::fclose(f);
  }
}

TEST(DosFiles, FailingWritesOpenButWriteNothing) {
  TestDir dir(false);
  dir.write("kestrim.dat", "0123456789");
  dos_files_fail_writes(true);
  FILE* f = dos_fopen("KESTRIM.DAT", "r+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dos_file_length(f), 10);
  ASSERT_EQ(std::fseek(f, 4, SEEK_SET), 0);
  char c = 0;
  ASSERT_EQ(std::fread(&c, 1, 1, f), 1u);
  EXPECT_EQ(c, '4');
  std::fwrite("abc", 1, 3, f);
  EXPECT_NE(std::fclose(f), 0);
  EXPECT_EQ(dir.read("kestrim.dat"), bytes_of("0123456789"));

  FILE* fresh = dos_create_fresh("$.TMP");
  ASSERT_NE(fresh, nullptr);
  std::fwrite("strip", 1, 5, fresh);
  EXPECT_NE(std::fclose(fresh), 0);
  EXPECT_TRUE(dir.read("$.TMP").empty());
  dos_files_fail_writes(false);
}

TEST(DosFiles, CreateFreshNeverWritesThroughALink) {
  TestDir dir(false);
  dir.write("victim", "keep me");
  ASSERT_EQ(symlink(dir.file("victim").c_str(), dir.file("$$.tmp").c_str()), 0);
  FILE* f = dos_create_fresh("$$.TMP");
  ASSERT_NE(f, nullptr);
  std::fputs("stash", f);
  std::fclose(f);
  EXPECT_EQ(dir.read("victim"), bytes_of("keep me"));
  EXPECT_FALSE(fs::is_symlink(dir.file("$$.tmp")));
  EXPECT_EQ(dir.read("$$.tmp"), bytes_of("stash"));

  // An old file of the name is replaced, not appended to.
  f = dos_create_fresh("$$.tmp");
  ASSERT_NE(f, nullptr);
  std::fputs("x", f);
  std::fclose(f);
  EXPECT_EQ(dir.read("$$.tmp"), bytes_of("x"));

  // A dangling link is removed as well, and nothing appears where it pointed.
  ASSERT_EQ(symlink(dir.file("nowhere").c_str(), dir.file("$$$.TMP").c_str()), 0);
  f = dos_create_fresh("$$$.TMP");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_FALSE(dir.exists("nowhere"));
}

// In a shared directory, another user's link under a name the program
// removes or makes afresh (a strip file's): the superuser leaves it as it
// is, says whose it is once, and makes nothing in its place.
TEST(DosFiles, AnotherUsersLinkIsNeitherRemovedNorReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make links of other users";
  TestDir dir(false);
  ASSERT_EQ(symlink("nowhere", dir.file("$.TMP").c_str()), 0);
  ASSERT_EQ(lchown(dir.file("$.TMP").c_str(), 65534, 65534), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(dos_remove("$.TMP"));
  EXPECT_EQ(dos_create_fresh("$.TMP"), nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fs::is_symlink(dir.file("$.TMP")));
  EXPECT_EQ(fs::read_symlink(dir.file("$.TMP")), "nowhere");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"$.TMP"}));
  EXPECT_EQ(said, "kestrim: $.TMP is a link of another user (nobody); it is left alone\n");
}

// A front end takes the lock first and then works by name: the names are
// those of the directory locked, whatever directory is current, and it stays
// the directory its files go to when another takes its name.
TEST(DosFiles, NamesAreOfTheDirectoryLockedEvenWhenAnotherTakesItsName) {
  TestDir locked(false);
  TestDir current(false);
  ASSERT_EQ(dos_lock_directory(locked.path.c_str()), DirectoryLock::TAKEN);
  ASSERT_TRUE(dos_replace_file("KESTRIM.ch", "table", 5));
  EXPECT_EQ(locked.read("KESTRIM.ch"), bytes_of("table"));
  EXPECT_FALSE(current.exists("KESTRIM.ch"));

  const std::string moved = locked.path + "-moved";
  fs::rename(locked.path, moved);
  fs::create_directory(locked.path);
  const bool saved = dos_replace_file("KESTRIM.ch", "later", 5);
  FILE* f = dos_fopen("KESTRIM.ch", "rb");
  const std::string read = f ? read_stream(f) : "";
  if (f) std::fclose(f);
  dos_unlock_directory();
  fs::remove_all(locked.path);
  fs::rename(moved, locked.path);
  EXPECT_TRUE(saved);
  EXPECT_EQ(read, "later");
  EXPECT_EQ(locked.read("KESTRIM.ch"), bytes_of("later"));
}

}  // namespace
