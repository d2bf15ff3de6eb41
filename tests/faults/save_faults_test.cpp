// Saves that cannot be written: a full file system, writes that fail as on a
// full disk, a directory that takes no new files. Every time the learned files
// of the earlier run stay as they were, byte for byte, no half-written file is
// left behind, and the program goes on to its normal end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "commands/commands.h"
#include "common/settings.h"
#include "dict/dictionary.h"
#include "engine/bit_memory.h"
#include "engine/conversation.h"
#include "faults/faults_support.h"
#include "platform/backend/headless/headless.h"
#include "platform/dos_files.h"
#include "platform/test_hooks.h"
#include "support/other_user.h"
#include "support/test_env.h"
#include "ui/window_table.h"

namespace {

namespace fs = std::filesystem;

void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  if (!bytes.empty()) {
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  }
  ASSERT_EQ(std::fclose(f), 0);
}

std::vector<unsigned char> read_bytes(const std::string& path) {
  std::vector<unsigned char> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
  std::fclose(f);
  return bytes;
}

void plant_earlier_run(const std::string& dir) {
  copy_run_data(dir);
  write_bytes(dir + "/KESTRIM.m0", earlier_memory_file());
  write_bytes(dir + "/KESTRIM.ch", earlier_table_file());
}

// Runs every command in dir, where no save can be written, and checks what
// must hold afterwards.
void run_where_saves_fail(const std::string& dir) {
  const std::vector<std::string> before = names_in(dir);
  fs::current_path(dir);
  script_every_command();
  const int code = run_program();
  const std::string out = headless::stdout_text();

  EXPECT_EQ(code, 1) << "the program went on to its goodbye; output:\n" << out;
  EXPECT_TRUE(headless::script_empty()) << "every command after the failed save was served";
  const std::string last = "End KESTRIM  program\n";
  EXPECT_TRUE(out.size() >= last.size() &&
              out.compare(out.size() - last.size(), last.size(), last) == 0)
      << out;
  // The failed writes are reported as the program reports a file it cannot
  // open, and nothing else is said.
  EXPECT_NE(out.find("FILE KESTRIM.ch not found\n"), std::string::npos) << out;

  EXPECT_EQ(read_bytes(dir + "/KESTRIM.m0"), earlier_memory_file());
  EXPECT_EQ(read_bytes(dir + "/KESTRIM.ch"), earlier_table_file());
  // No temporary copy of a learned file, and no stash file of the help
  // viewer, is left over.
  EXPECT_EQ(names_in(dir), before);
}

TEST(SaveFaults, AFullFileSystemLeavesTheEarlierLearnedFilesWhole) {
  TestDir test;
  SmallFileSystem disk(test.file("disk"), "size=64k,nr_inodes=64");
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  // The picture and the help pages stay outside; only what the program
  // writes lives on the small disk, and a filler takes every page left.
  const std::string dir = test.file("disk");
  write_bytes(dir + "/KESTRIM.m0", earlier_memory_file());
  write_bytes(dir + "/KESTRIM.ch", earlier_table_file());
  for (const char* name : {"kestrim.ind", "kestrim.dat"}) write_bytes(dir + "/" + name, {});
  for (const char* name : {"chip.map", "help.hlp"})
    fs::create_symlink(fs::path(data_dir()) / name, fs::path(dir) / name);
  fill_up(dir + "/filler");
  ASSERT_FALSE(dos_replace_file((dir + "/probe").c_str(), "x", 1)) << "the disk is not full";
  run_where_saves_fail(dir);
}

TEST(SaveFaults, WritesFailingAsOnAFullDiskLeaveTheEarlierLearnedFilesWhole) {
  TestDir test(false);
  plant_earlier_run(test.path);
  dos_files_fail_writes(true);
  run_where_saves_fail(test.path);
  dos_files_fail_writes(false);
}

TEST(SaveFaults, ADirectoryThatTakesNoNewFilesLeavesTheEarlierLearnedFilesWhole) {
  TestDir test;
  const std::string dir = test.file("run");
  // A read-only mount where the test may mount, else a directory without
  // write permission (which does not hold back the superuser).
  SmallFileSystem disk(dir, "size=256k");
  plant_earlier_run(dir);
  if (disk.mounted()) {
    ASSERT_TRUE(disk.make_read_only());
  } else {
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  }
  if (can_create_in(dir)) GTEST_SKIP() << "this user may write into any directory";
  run_where_saves_fail(dir);
}

// What a run has learned since the last save, plain to see in the files:
// every word of the memory and every entry of the table is v.
void learn(uint8_t v) {
  for (uint16_t& word : bit_memory) word = static_cast<uint16_t>(v << 8 | v);
  std::memset(char_table, v, sizeof char_table);
}

std::vector<unsigned char> memory_file_of(uint8_t v) {
  std::vector<unsigned char> bytes = {'K', 'E', 'S', 'T', 'R', 'I', 'M'};
  bytes.resize(32775, v);
  return bytes;
}

std::vector<unsigned char> table_file_of(uint8_t v) {
  std::vector<unsigned char> bytes = {0, 0, 0, 0, 0, 0x03, 0x01};
  bytes.resize(266, v);
  return bytes;
}

void start_in(const std::string& dir) {
  fs::current_path(dir);
  std::memcpy(prog_name, "KESTRIM", 8);
  init_window_table();
}

// A save whose table write fails while a new word waits to be saved: the
// table learned since stays in memory, and the next save that works writes
// it, not the table of the save before.
struct DiskTrouble {
  const char* name;
  void (*break_disk)(const std::string& dir);
  void (*mend_disk)(const std::string& dir);
};

void PrintTo(const DiskTrouble& trouble, std::ostream* out) { *out << trouble.name; }

class TableAfterAFailedSave : public ::testing::TestWithParam<DiskTrouble> {};

TEST_P(TableAfterAFailedSave, IsTheTableLearnedNotTheOneOnDisk) {
  TestDir test(false);
  const std::string dir = test.file("disk");
  SmallFileSystem disk(dir, "size=256k,nr_inodes=64");
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  write_bytes(dir + "/kestrim.ind", {'D', 'O', 'G', ' ', ' ', ' '});
  write_bytes(dir + "/kestrim.dat", std::vector<unsigned char>(73, 'd'));
  start_in(dir);
  load_dictionary();
  learn('A');
  save_learned();
  ASSERT_EQ(read_bytes(dir + "/KESTRIM.ch"), table_file_of('A'));

  learn('B');
  std::strcpy(dict_key, "CAT");
  char text[80];
  dict_lookup(text);
  dict_store("a pet");
  GetParam().break_disk(dir);
  save_learned();
  EXPECT_EQ(read_bytes(dir + "/KESTRIM.ch"), table_file_of('A')) << "the failed save wrote nothing";
  EXPECT_EQ(char_table[0], 'B') << "and took nothing back from the file";
  GetParam().mend_disk(dir);
  save_learned();
  EXPECT_EQ(read_bytes(dir + "/KESTRIM.ch"), table_file_of('B'));
  EXPECT_EQ(read_bytes(dir + "/KESTRIM.m0"), memory_file_of('B'));
  const std::string index = "DOG   CAT   ";
  EXPECT_EQ(read_bytes(dir + "/kestrim.ind"),
            std::vector<unsigned char>(index.begin(), index.end()));
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, TableAfterAFailedSave,
    ::testing::Values(
        // The index still fits in the page it has; only the new files fail.
        DiskTrouble{"FullDisk", [](const std::string& dir) { fill_up(dir + "/filler"); },
                    [](const std::string& dir) { fs::remove(dir + "/filler"); }},
        // Every write fails, the index's too.
        DiskTrouble{"FailingWrites", [](const std::string&) { dos_files_fail_writes(true); },
                    [](const std::string&) { dos_files_fail_writes(false); }}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The disk fills up while a word is looked up and given its translation:
// the record's write is said to have failed, no save names the word with a
// record shorter or emptier than the one kept, and once there is room again
// the next save writes both whole.
TEST(SaveFaults, ATranslationThatFindsTheDiskFullIsSavedWholeOnceThereIsRoom) {
  TestDir test(false);
  const std::string dir = test.file("disk");
  SmallFileSystem disk(dir, "size=64k,nr_inodes=64");
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  // 56 records end 8 bytes short of the file's first page: the new record
  // needs a page the full disk no longer has.
  std::string index, records;
  for (int i = 0; i < 56; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "W%05d", i);
    index += key;
    records += std::string(73, char('a' + i % 26));
  }
  write_bytes(dir + "/kestrim.ind", std::vector<unsigned char>(index.begin(), index.end()));
  write_bytes(dir + "/kestrim.dat", std::vector<unsigned char>(records.begin(), records.end()));
  start_in(dir);
  load_dictionary();
  fill_up(dir + "/filler");
  std::strcpy(dict_key, "CAT");
  char text[80];
  dict_lookup(text);
  dict_store("a pet that purrs");
  EXPECT_NE(headless::stdout_text().find("FILE kestrim.dat not found\n"), std::string::npos)
      << headless::stdout_text();
  EXPECT_FALSE(save_dictionary_index());
  std::strcpy(dict_key, "CAT");
  dict_lookup(text);
  EXPECT_STREQ(text, "a pet that purrs") << "the translation kept in memory";
  const std::vector<unsigned char> ind = read_bytes(dir + "/kestrim.ind");
  EXPECT_EQ(std::string(ind.begin(), ind.end()), index) << "no index names CAT yet";

  fs::remove(dir + "/filler");
  ASSERT_TRUE(save_dictionary_index());
  const std::vector<unsigned char> dat = read_bytes(dir + "/kestrim.dat");
  const std::string kept = "a pet that purrs" + std::string(73 - 16, ' ');
  EXPECT_EQ(std::string(dat.begin(), dat.end()), records + kept);
  const std::vector<unsigned char> saved = read_bytes(dir + "/kestrim.ind");
  EXPECT_EQ(std::string(saved.begin(), saved.end()), index + "CAT   ");
}

// A directory this user may not add files to, holding learned files of the
// user's own (a directory of another user's, say): the save cannot make its
// temporary file and writes the files in place instead, each cut to its
// length.
TEST(SaveFaults, ADirectoryThatTakesNoNewFilesStillSavesFilesTheUserOwns) {
  TestDir test(false);
  const std::string dir = test.file("run");
  fs::create_directory(dir);
  plant_earlier_run(dir);
  std::vector<unsigned char> long_table = earlier_table_file();
  long_table.resize(1000, '#');
  write_bytes(dir + "/KESTRIM.ch", long_table);
  const std::vector<std::string> before = names_in(dir);
  ASSERT_EQ(chmod(test.path.c_str(), 0755), 0);
  if (geteuid() == 0) {
    // The directory stays the superuser's; the files become nobody's, and
    // nobody saves.
    for (const std::string& name : before)
      ASSERT_EQ(chown((dir + "/" + name).c_str(), kNobody, kNobody), 0);
  } else {
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  }
  const std::string why = geteuid() == 0 ? unreachable_for(kNobody, {dir}) : "";
  if (!why.empty()) GTEST_SKIP() << why;
  const int code = in_child(
      [&] {
        start_in(dir);
        if (can_create_in(dir)) return 10;
        learn('C');
        save_learned();
        return headless::stdout_text().empty() ? 0 : 11;
      },
      true);
  chmod(dir.c_str(), 0755);
  ASSERT_NE(code, 10) << "this user may add files to the directory";
  EXPECT_EQ(code, 0) << "saved without a complaint";
  EXPECT_EQ(read_bytes(dir + "/KESTRIM.m0"), memory_file_of('C'));
  EXPECT_EQ(read_bytes(dir + "/KESTRIM.ch"), table_file_of('C'));
  EXPECT_EQ(names_in(dir), before);
}

// Learned and dictionary files that this user may not write, or not even
// read: every command runs, and not one of those files is replaced or
// changed; a learned file is reported as any file that cannot be written.
struct LockedFile {
  const char* name;
  const char* file;
  mode_t mode;
  // Lines "FILE ... not found" for it: a learned file's at the start and at
  // both saves, the index's at both saves, the records' when the new word is
  // stored and at both saves.
  int reports;
};

void PrintTo(const LockedFile& locked, std::ostream* out) { *out << locked.name; }

class LockedFiles : public ::testing::TestWithParam<std::tuple<LockedFile, bool>> {};

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_P(LockedFiles, AreNeverReplacedOrChanged) {
  const auto& [locked, as_other_user] = GetParam();
  if (as_other_user && geteuid() != 0) GTEST_SKIP() << "only the superuser can become another user";
  TestDir test(false);
  plant_earlier_run(test.path);
  write_bytes(test.file("kestrim.ind"), {'D', 'O', 'G', ' ', ' ', ' '});
  write_bytes(test.file("kestrim.dat"), std::vector<unsigned char>(73, 'd'));
  const std::string path = test.file(locked.file);
  const std::vector<unsigned char> bytes = read_bytes(path);
  if (as_other_user) give_to_nobody(test.path);
  ASSERT_EQ(chmod(test.path.c_str(), 0755), 0);
  ASSERT_EQ(chmod(path.c_str(), locked.mode), 0);
  const std::string why = as_other_user ? unreachable_for(kNobody, {test.path}) : "";
  if (!why.empty()) GTEST_SKIP() << why;
  int reported = -1;
  const int code = in_child(
      [&] {
        script_every_command();
        const int end = run_program();
        const std::string out = headless::stdout_text();
        return end == 1 ? count_of(out, std::string("FILE ") + locked.file + " not found\n") : 99;
      },
      as_other_user);
  reported = code;
  EXPECT_EQ(reported, locked.reports) << "normal end, and so many reports";
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, locked.mode);
  chmod(path.c_str(), 0644);
  EXPECT_EQ(read_bytes(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, LockedFiles,
    ::testing::Combine(::testing::Values(LockedFile{"MemoryReadOnly", "KESTRIM.m0", 0444, 2},
                                         LockedFile{"MemoryUnreadable", "KESTRIM.m0", 0, 3},
                                         LockedFile{"TableReadOnly", "KESTRIM.ch", 0444, 2},
                                         LockedFile{"TableUnreadable", "KESTRIM.ch", 0, 3},
                                         LockedFile{"IndexReadOnly", "kestrim.ind", 0444, 2},
                                         LockedFile{"RecordsReadOnly", "kestrim.dat", 0444, 3}),
                       ::testing::Bool()),
    [](const auto& case_info) {
      return std::string(std::get<0>(case_info.param).name) +
             (std::get<1>(case_info.param) ? "AsAnotherUser" : "AsThisUser");
    });

// Learned files of another user's, in a directory of this user's: one
// private (not even read), one others may read (read, never saved), and a
// private index. Standard error names each once as another user's file left
// alone.
TEST(SaveFaults, AnotherUsersFilesAreNamedOnStandardErrorAndLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give files to another user";
  TestDir test(false);
  plant_earlier_run(test.path);
  const struct {
    const char* file;
    mode_t mode;
  } theirs[] = {{"KESTRIM.m0", 0600}, {"KESTRIM.ch", 0644}, {"kestrim.ind", 0600}};
  std::vector<std::vector<unsigned char>> before;
  for (const auto& file : theirs) {
    ASSERT_EQ(chown(test.file(file.file).c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(test.file(file.file).c_str(), file.mode), 0);
    before.push_back(read_bytes(test.file(file.file)));
  }
  const std::string errors = test.file("errors");
  const int code = in_child(
      [&] {
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, 2) != 2) return 99;
        script_every_command();
        return run_program();
      },
      false);
  EXPECT_EQ(code, 1);
  const std::vector<unsigned char> said = read_bytes(errors);
  const std::string text(said.begin(), said.end());
  for (const auto& file : theirs) {
    const std::string line = std::string("kestrim: ") + file.file +
                             " is a file of another user (nobody); it is left alone\n";
    EXPECT_EQ(count_of(text, line), 1) << text;
  }
  for (size_t i = 0; i < std::size(theirs); ++i)
    EXPECT_EQ(read_bytes(test.file(theirs[i].file)), before[i]) << theirs[i].file;
}

}  // namespace
