// Saves that cannot be written: a full file system, writes that fail as on a
// full disk, a directory that takes no new files. Every time the learned files
// of the earlier run stay as they were, byte for byte, no half-written file is
// left behind, and the program goes on to its normal end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "faults/faults_support.h"
#include "platform/backend/headless/headless.h"
#include "platform/dos_files.h"
#include "support/test_env.h"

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

}  // namespace
