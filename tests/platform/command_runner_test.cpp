// The command processor: the speech command gets its text as one argument.
#include "platform/command_runner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/dos_files.h"
#include "support/process_group.h"
#include "support/test_env.h"

namespace {

// PATH with a directory of our own in front for the test's lifetime.
struct PathFront {
  explicit PathFront(const std::string& dir) {
    const char* path = std::getenv("PATH");
    old = path ? path : "";
    setenv("PATH", (dir + ":" + old).c_str(), 1);
  }
  ~PathFront() { setenv("PATH", old.c_str(), 1); }
  std::string old;
};

void write_script(const TestDir& dir, const std::string& name, const std::string& body) {
  dir.write(name, "#!/bin/sh\n" + body);
  chmod(dir.file(name).c_str(), 0755);
}

TEST(CommandRunner, HandsTheTextOverAsOneUnchangedArgument) {
  TestDir dir(false);
  headless::set_run_commands(true);
  write_script(dir, "read",
               "printf '%s' \"$1\" > \"$(dirname \"$0\")/said\"\n"
               "printf '%s' \"$#\" > \"$(dirname \"$0\")/count\"\n"
               "echo to-stdout\n"
               "read line && echo \"$line\" > \"$(dirname \"$0\")/stdin\"\n"
               "exit 3\n");
  PathFront path(dir.path);
  const std::string text = "a \"b\" $(c) ; d \\";
  EXPECT_EQ(run_command("read", text.c_str()), 3);
  EXPECT_EQ(dir.read("said"), std::vector<unsigned char>(text.begin(), text.end()));
  EXPECT_EQ(dir.read("count"), std::vector<unsigned char>{'1'});
  EXPECT_FALSE(dir.exists("stdin"));  // standard input is empty
  ASSERT_EQ(headless::commands().size(), 1u);
  EXPECT_EQ(headless::commands()[0].program, "read");
  EXPECT_EQ(headless::commands()[0].argument, text);
}

TEST(CommandRunner, AMissingCommandReturnsMinusOne) {
  TestDir dir(false);
  headless::set_run_commands(true);
  PathFront path(dir.path);
  EXPECT_EQ(run_command("kestrim-no-such-command", "x"), -1);
  dir.write("not-executable", "#!/bin/sh\n");
  EXPECT_EQ(run_command("not-executable", "x"), -1);
  EXPECT_EQ(run_command("./kestrim-no-such-command", "x"), -1);
}

TEST(CommandRunner, TheHeadlessMachineRecordsWithoutRunning) {
  TestDir dir(false);
  write_script(dir, "read", "touch \"$(dirname \"$0\")/ran\"\n");
  PathFront path(dir.path);
  EXPECT_EQ(run_command("read", "H.I."), 0);
  EXPECT_FALSE(dir.exists("ran"));
  ASSERT_EQ(headless::commands().size(), 1u);
  EXPECT_EQ(headless::commands()[0].argument, "H.I.");
}

// Waits (bounded) until a file appears; the tests' commands leave markers.
bool appears(const std::string& path) {
  for (int i = 0; i < 2000; ++i) {
    if (access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

std::string first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

TEST(CommandRunner, TheCommandRunsInAGroupOfItsOwnWithItsErrorsDiscarded) {
  TestDir dir(false);
  headless::set_run_commands(true);
  write_script(dir, "read",
               "d=$(dirname \"$0\")\n"
               "echo complaint >&2\n"
               "readlink /proc/$$/fd/2 > \"$d/stderr\"\n"
               "cut -d' ' -f5 /proc/$$/stat > \"$d/group\"\n"
               "echo $$ > \"$d/pid\"\n");
  PathFront path(dir.path);
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_command("read", "x"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(first_line(dir.file("stderr")), "/dev/null");
  EXPECT_EQ(first_line(dir.file("group")), first_line(dir.file("pid")));
}

// The command gets none of the program's own descriptors: not the
// directory held for its files, not the two that carry its lock (a command
// that outlived the program would keep the directory locked), nor a file
// the program has open.
TEST(CommandRunner, TheCommandGetsNoneOfTheProgramsFiles) {
  TestDir dir(false);
  headless::set_run_commands(true);
  dir.write("chip.map", "picture");
  dir.write("KESTRIM.ch", "table");
  ASSERT_EQ(dos_lock_directory(dir.path.c_str()), DirectoryLock::TAKEN);
  FILE* open_file = dos_fopen("KESTRIM.ch", "rb");
  ASSERT_NE(open_file, nullptr);
  write_script(dir, "read",
               "for fd in /proc/$$/fd/*; do readlink \"$fd\"; done > \"$(dirname \"$0\")/fds\"\n"
               "exit 0\n");
  PathFront path(dir.path);
  EXPECT_EQ(run_command("read", "x"), 0);
  std::fclose(open_file);
  dos_unlock_directory();
  const std::string real = std::filesystem::canonical(dir.path).string();
  std::ifstream in(dir.file("fds"));
  std::string fds, line;
  bool saw_null = false;
  while (std::getline(in, line)) {
    fds += line + "\n";
    saw_null = saw_null || line == "/dev/null";
  }
  EXPECT_TRUE(saw_null) << "the command's descriptors were listed:\n" << fds;
  for (const std::string& own : {real, real + "/chip.map", real + "/KESTRIM.ch"})
    EXPECT_EQ(fds.find(own + "\n"), std::string::npos) << own << " handed on:\n" << fds;
}

TEST(CommandRunner, TheWindowIsLookedAfterWhileACommandRuns) {
  TestDir dir(false);
  // A machine that only counts its event pumps; the command goes on only once
  // the program has taken events in while waiting for it.
  static std::atomic<int> pumps;
  pumps = 0;
  Backend counting;
  counting.pump = [] { ++pumps; };
  platform_use_backend(&counting);
  write_script(dir, "read",
               "i=0\n"
               "while [ ! -e \"$(dirname \"$0\")/go\" ]; do\n"
               "  i=$((i+1)); [ $i -lt 400 ] || exit 1; sleep 0.05\n"
               "done\n");
  PathFront path(dir.path);
  std::thread test([&] {
    while (pumps < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ofstream(dir.file("go")) << "";
  });
  const int status = run_command("read", "x");
  pumps = 100;  // the helper ends even if the command gave up
  test.join();
  headless::install();
  EXPECT_EQ(status, 0) << "the command waited in vain for the program to take events in";
}

TEST(CommandRunner, AQuitRequestEndsACommandThatNeverEndsAndAllItStarted) {
  const struct {
    const char* name;
    const char* body;
    int status;
    bool helper_asked;  // the command's helper is asked to end, not only killed
  } commands[] = {
      {"sleeps", "sleep 100000 &\necho $$ > \"$(dirname \"$0\")/pid\"\nwait\n", 128 + SIGTERM,
       false},
      // Deaf to the request to end: killed after the grace time.
      {"stubborn",
       "trap '' TERM\nsleep 100000 &\necho $$ > \"$(dirname \"$0\")/pid\"\n"
       "while :; do wait; done\n",
       128 + SIGKILL, false},
      // A helper of its own (a speech engine behind a script) that tidies up
      // when asked: the whole group is asked, not only the command.
      {"with a helper",
       "sh -c 'trap \"echo asked > \\\"$0/asked\\\"; exit 0\" TERM\n"
       "  sleep 100000 &\n  echo $PPID > \"$0/pid\"\n  wait' \"$(dirname \"$0\")\" &\n"
       "wait\n",
       128 + SIGTERM, true},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    TestDir dir(false);
    headless::set_run_commands(true);
    write_script(dir, "read", c.body);
    PathFront path(dir.path);
    std::thread asker([&] {
      if (appears(dir.file("pid"))) platform_request_quit();
    });
    const int status = run_command("read", "Good! bye");
    asker.join();
    platform_clear_quit();
    EXPECT_EQ(status, c.status);
    const pid_t group = std::atoi(first_line(dir.file("pid")).c_str());
    ASSERT_GT(group, 0);
    const int left = left_in_group(group);
    EXPECT_EQ(left, 0) << "a process of the command is left behind";
    if (left > 0) kill(-group, SIGKILL);  // not to outlive the test
    if (c.helper_asked) {
      EXPECT_EQ(first_line(dir.file("asked")), "asked");
    }
  }
}

// Torn down while it waits for a command (the program's end unwinds it),
// the wait leaves nothing of the command behind, nor of what it started.
TEST(CommandRunner, AWaitTornDownEndsTheCommandAndAllItStarted) {
  TestDir dir(false);
  static std::string pid_file;
  pid_file = dir.file("pid");
  struct TornDown {};
  Backend tearing;
  tearing.pump = [] {
    if (std::filesystem::exists(pid_file)) throw TornDown{};
  };
  platform_use_backend(&tearing);
  write_script(dir, "read",
               "d=\"$(dirname \"$0\")\"\n"
               "sleep 100000 &\n"
               "echo $$ > \"$d/pid.new\" && mv \"$d/pid.new\" \"$d/pid\"\n"
               "wait\n");
  PathFront path(dir.path);
  bool torn = false;
  try {
    run_command("read", "x");
  } catch (const TornDown&) {
    torn = true;
  }
  headless::install();
  ASSERT_TRUE(torn) << "the command ended by itself";
  const pid_t group = std::atoi(first_line(pid_file).c_str());
  ASSERT_GT(group, 0);
  const int left = left_in_group(group);
  EXPECT_EQ(left, 0) << "a process of the command is left behind";
  if (left > 0) kill(-group, SIGKILL);  // not to outlive the test
}

// Commands deaf to the request to end, stopped one after another on the way
// out: the first is asked and gets the grace time, which covers the whole
// way out; one stopped after it has run out is killed without being asked.
TEST(CommandRunner, OneGraceTimeCoversEveryCommandStoppedOnTheWayOut) {
  TestDir dir(false);
  headless::set_run_commands(true);
  write_script(dir, "read",
               "d=\"$(dirname \"$0\")\"\n"
               "trap 'echo asked >> \"$d/$1.asked\"' TERM\n"
               "sleep 100000 &\n"
               "echo $$ > \"$d/$1.pid\"\n"
               "while :; do wait; done\n");
  PathFront path(dir.path);
  for (const char* phrase : {"first", "second"}) {
    SCOPED_TRACE(phrase);
    std::thread asker([&] {
      if (appears(dir.file(std::string(phrase) + ".pid"))) platform_request_quit();
    });
    EXPECT_EQ(run_command("read", phrase), 128 + SIGKILL);
    asker.join();
    platform_clear_quit();
    const pid_t group = std::atoi(first_line(dir.file(std::string(phrase) + ".pid")).c_str());
    ASSERT_GT(group, 0);
    const int left = left_in_group(group);
    EXPECT_EQ(left, 0) << "a process of the command is left behind";
    if (left > 0) kill(-group, SIGKILL);  // not to outlive the test
  }
  EXPECT_FALSE(dir.exists("second.asked")) << "the second was asked to end with no time left";
}

}  // namespace
