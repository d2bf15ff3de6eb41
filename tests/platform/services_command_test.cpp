// The command processor: the speech command gets its text as one argument.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/backend/headless/headless.h"
#include "platform/command_runner.h"
#include "support/test_env.h"

namespace {

// PATH with a directory of our own in front for the test's lifetime.
struct PathFront {
  explicit PathFront(const std::string& dir) {
    const char* path = std::getenv("PATH");
    // Copied into a string before setenv runs, since the pointer from getenv may not outlive the
    // change. An unset PATH is kept as "", so the destructor leaves it set but empty.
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
  // The script finds its own directory through $0 and leaves its evidence there. Inside it, "read
  // line" is the shell's builtin, not this script; it fails at end of input, so the stdin file
  // appears only if a line arrived.
  write_script(dir, "read",
               "printf '%s' \"$1\" > \"$(dirname \"$0\")/said\"\n"
               "printf '%s' \"$#\" > \"$(dirname \"$0\")/count\"\n"
               "echo to-stdout\n"
               "read line && echo \"$line\" > \"$(dirname \"$0\")/stdin\"\n"
               "exit 3\n");
  // Declared after dir, so it is destroyed first and PATH is restored before the directory object
  // goes.
  PathFront path(dir.path);
  // A shell would strip the quotes, run $(c) and split at the semicolon.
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
  // Written without write_script's chmod, so the name is on PATH but lacks the execute bit.
  dir.write("not-executable", "#!/bin/sh\n");
  EXPECT_EQ(run_command("not-executable", "x"), -1);
  EXPECT_EQ(run_command("./kestrim-no-such-command", "x"), -1);
}

TEST(CommandRunner, TheHeadlessMachineRecordsWithoutRunning) {
  TestDir dir(false);
  write_script(dir, "read", "touch \"$(dirname \"$0\")/ran\"\n");
  PathFront path(dir.path);
  // set_run_commands is not called here; a script that ran would leave the file "ran".
  EXPECT_EQ(run_command("read", "H.I."), 0);
  EXPECT_FALSE(dir.exists("ran"));
  ASSERT_EQ(headless::commands().size(), 1u);
  EXPECT_EQ(headless::commands()[0].argument, "H.I.");
}

}  // namespace
