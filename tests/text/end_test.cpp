// Every way kestrim-text ends keeps what it learned: BYE, :exit, the end of
// the input, a signal, a reader that went away; a save that fails is said and
// ends with status 1; beside another KESTRIM it ends with 6, touching nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "text/text_harness.h"

namespace {

// What a run that asked A and then met the end of its input saved.
struct Saved {
  std::string memory, table;
};
Saved saved_in(const TestDir& dir) {
  return {text::read_file(dir.file("KESTRIM.m0")), text::read_file(dir.file("KESTRIM.ch"))};
}
Saved after_asking_a() {
  TestDir dir;
  const text::Result r = text::run(dir.path, "A\nA\nHI\nHI\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return saved_in(dir);
}
constexpr char kQuestions[] = "A\nA\nHI\nHI\n";

bool same(const Saved& a, const Saved& b) {
  return a.memory == b.memory && a.table == b.table && a.memory.size() == 32775 &&
         a.table.size() == 266;
}

TEST(TextEnd, ByeExitAndTheEndOfInputSaveAndEndWithZero) {
  const Saved expected = after_asking_a();
  struct Case {
    const char* name;
    std::string input;
  };
  const Case cases[] = {
      {"BYE", std::string(kQuestions) + "  bye now\nB\n"},
      {":exit", std::string(kQuestions) + ":exit\nB\n"},
      {"end of input without a line end", std::string(kQuestions) + "   "},
  };
  for (const Case& c : cases) {
    TestDir dir;
    const text::Result r = text::run(dir.path, c.input);
    EXPECT_EQ(r.exit_code, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(text::lines(r.out).size(), 4u) << c.name << ": B is never asked";
    EXPECT_TRUE(same(saved_in(dir), expected)) << c.name;
  }
}

TEST(TextEnd, ASignalSavesAndEndsWithItsNumber) {
  const Saved expected = after_asking_a();
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    TestDir dir;
    text::Process p(dir.path);
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.write(kQuestions));
    // All four answered, and the program waits for more with its input open.
    ASSERT_TRUE(p.wait_output([](const std::string& out) {
      return std::count(out.begin(), out.end(), '\n') == 4;
    })) << p.err();
    ASSERT_TRUE(p.signal(sig));
    EXPECT_EQ(p.wait_exit(), 128 + sig) << strsignal(sig) << "\n" << p.err();
    EXPECT_TRUE(same(saved_in(dir), expected)) << strsignal(sig);
  }
}

TEST(TextEnd, AReaderThatWentAwayEndsItWithWhatWasLearnedSaved) {
  TestDir dir;
  text::Process p(dir.path);
  ASSERT_TRUE(p.started());
  p.close_output();
  // The first reply cannot be written: the program ends there, its input
  // still open, with what its question taught saved.
  ASSERT_TRUE(p.write("A\n"));
  EXPECT_EQ(p.wait_exit(), 0) << p.err();
  TestDir one;
  ASSERT_EQ(text::run(one.path, "A\n").exit_code, 0);
  EXPECT_TRUE(same(saved_in(dir), saved_in(one)));
}

// A directory that already holds what an earlier run learned.
void learn_earlier(const TestDir& dir) {
  ASSERT_EQ(text::run(dir.path, "WHAT IS THIS\n").exit_code, 0);
}

TEST(TextEnd, ASaveTheDiskRefusesIsSaidAndEndsWithOne) {
  TestDir dir;
  learn_earlier(dir);
  const std::string before = text::read_file(dir.file("KESTRIM.m0"));
  text::Options tight;
  // No file may grow past 20,000 bytes: the memory's 32,775 cannot be written.
  tight.before_exec = [] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {20000, 20000};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const text::Result r = text::run(dir.path, "A\n:save\nB\n", tight);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(text::lines(r.out).size(), 2u);
  EXPECT_NE(r.err.find("FILE KESTRIM.m0 not found"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("The save failed"), std::string::npos) << "the :save\n" << r.err;
  EXPECT_NE(r.err.find("kestrim-text: the save failed"), std::string::npos) << r.err;
  EXPECT_EQ(text::read_file(dir.file("KESTRIM.m0")), before) << "the old file stays whole";
}

TEST(TextEnd, AFullFileSystemIsSaidAndEndsWithOne) {
  TestDir dir(false);
  const std::string small = dir.file("small");
  std::filesystem::create_directory(small);
  // A small file system of its own, where the user may make one.
  if (std::system(
          ("unshare -rm mount -t tmpfs -o size=32k kestrim '" + small + "' 2>/dev/null").c_str()) !=
      0)
    GTEST_SKIP() << "no small file system can be made here";
  text::Options options;
  // chip.map and help.hlp fill six of its eight pages; the memory needs nine.
  options.command = {"unshare",
                     "-rm",
                     "sh",
                     "-c",
                     "mount -t tmpfs -o size=32k kestrim \"$1\" && cp \"$2\"/* \"$1\" && cd \"$1\" "
                     "&& exec \"$3\"",
                     "sh",
                     small,
                     data_dir(),
                     text::program()};
  const text::Result r = text::run(dir.path, "A\nB\n", options);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(text::lines(r.out).size(), 2u);
  EXPECT_NE(r.err.find("FILE KESTRIM.m0 not found"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("kestrim-text: the save failed"), std::string::npos) << r.err;
}

TEST(TextEnd, BesideAnotherKestrimItEndsWithSixAndTouchesNothing) {
  TestDir dir;
  text::Process first(dir.path);
  ASSERT_TRUE(first.started());
  // Its files are read once it holds the directory.
  ASSERT_TRUE(first.wait_error_holds("FILE KESTRIM.ch not found")) << first.err();
  const text::Result second = text::run(dir.path, "A\n:save\n");
  EXPECT_EQ(second.exit_code, 6);
  EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
  EXPECT_EQ(second.out, "");
  EXPECT_FALSE(dir.exists("KESTRIM.m0"));
  first.close_input();
  EXPECT_EQ(first.wait_exit(), 0);
  EXPECT_TRUE(dir.exists("KESTRIM.m0"));
}

}  // namespace
