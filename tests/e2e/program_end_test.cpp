// The real program ended from outside: by a signal wherever it waits, and by
// its display going away. Whatever ends it, what it learned is on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>

#include "e2e_harness.h"

namespace {

const char* const kLastLine = "End KESTRIM  program\n";

using e2e::ends_with;
using e2e::eventually;

struct ProgramEnd : e2e::ProgramTest {
  // Asks a question, so that the character table has something to save.
  void ask_hi() {
    ASSERT_TRUE(session.type("HI"));
    ASSERT_TRUE(session.key("Return"));
    ASSERT_TRUE(eventually([&] {
      const e2e::Screenshot shot = session.screenshot();
      return shot.ok && e2e::conversation_pixels(shot, e2e::ega_colour(11)) > 0;
    })) << session.diagnostics();
  }
  // Both learned files written whole, the table with the letters of HI.
  void expect_learned_saved() {
    EXPECT_EQ(e2e::read_file(dir.file("KESTRIM.m0")).size(), 32775u);
    const std::string ch = e2e::read_file(dir.file("KESTRIM.ch"));
    ASSERT_EQ(ch.size(), 266u) << session.diagnostics();
    EXPECT_NE(ch.find('H', 7), std::string::npos) << "the question was learned";
  }
  void expect_farewell() {
    EXPECT_EQ(end_code(), 1);
    EXPECT_TRUE(ends_with(session.output(), kLastLine)) << session.diagnostics();
  }
};

struct TerminalSignal : ProgramEnd, ::testing::WithParamInterface<int> {};

// The terminal closing (SIGHUP), Ctrl+\ (SIGQUIT) and Ctrl+C (SIGINT) end the
// program as its own farewell does.
TEST_P(TerminalSignal, EndsThroughTheFarewellAndSaves) {
  start();
  ask_hi();
  ASSERT_TRUE(session.send_signal(GetParam()));
  expect_farewell();
  expect_learned_saved();
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal, ::testing::Values(SIGHUP, SIGQUIT, SIGINT),
                         [](const auto& case_info) {
                           switch (case_info.param) {
                             case SIGHUP: return std::string("HangUp");
                             case SIGQUIT: return std::string("Quit");
                             default: return std::string("Interrupt");
                           }
                         });

// A request to end is honoured in every wait of the program, not only in the
// wait for a question.
TEST_F(ProgramEnd, ASignalDuringTheWelcomeEndsThroughTheFarewell) {
  ASSERT_TRUE(session.start(e2e::kestrim_path(), {}, dir.path)) << session.diagnostics();
  ASSERT_TRUE(session.find_window()) << session.diagnostics();
  ASSERT_TRUE(session.send_signal(SIGTERM));
  expect_farewell();
}

TEST_F(ProgramEnd, ASignalInSleepModeEndsThroughTheFarewell) {
  start();
  ask_hi();
  const double before = session.cpu_seconds();
  ASSERT_TRUE(session.key("F5"));
  // The memory dreams without a pause while it sleeps.
  ASSERT_TRUE(eventually([&] { return session.cpu_seconds() > before + 0.3; }))
      << session.diagnostics();
  ASSERT_TRUE(session.send_signal(SIGTERM));
  expect_farewell();
  expect_learned_saved();
}

TEST_F(ProgramEnd, ASignalInTheHelpViewerPutsTheScreenBackAndEnds) {
  start();
  ask_hi();
  ASSERT_TRUE(session.key("F1"));
  ASSERT_TRUE(eventually([&] { return e2e::file_exists(dir.file("$.TMP")); }))
      << session.diagnostics();
  ASSERT_TRUE(session.send_signal(SIGTERM));
  expect_farewell();
  expect_learned_saved();
  EXPECT_FALSE(e2e::file_exists(dir.file("$.TMP"))) << "the screen under the viewer was put back";
}

// A FIFO under the memory file's name may hold start-up in its open until
// something writes to it; a signal still gets through.
TEST_F(ProgramEnd, ASignalWhileStartUpWaitsOnAFifoEndsTheProgram) {
  ASSERT_EQ(mkfifo(dir.file("KESTRIM.m0").c_str(), 0644), 0);
  ASSERT_TRUE(session.start(e2e::kestrim_path(), {}, dir.path)) << session.diagnostics();
  const std::string wchan = "/proc/" + std::to_string(session.pid()) + "/wchan";
  // Either stuck in the open, or past it and on with start-up.
  ASSERT_TRUE(eventually([&] {
    return e2e::read_file(wchan) == "wait_for_partner" || !session.output().empty();
  })) << session.diagnostics();
  ASSERT_TRUE(session.send_signal(SIGTERM));
  expect_farewell();
}

// Output piped to a program that has gone (a pager or a log closed with
// the terminal): writing it fails, the program does not die of it.
TEST_F(ProgramEnd, OutputToAClosedPipeDoesNotEndTheProgram) {
  ASSERT_TRUE(session.start("bash", {"-c", "set -o pipefail; \"$0\" | true", e2e::kestrim_path()},
                            dir.path))
      << session.diagnostics();
  ASSERT_TRUE(session.find_window()) << session.diagnostics();
  ASSERT_TRUE(session.type("1"));
  ask_hi();
  ASSERT_TRUE(session.key("F7"));
  EXPECT_EQ(end_code(), 1) << "the program's own exit code, through the pipe";
  expect_learned_saved();
}

struct LostDisplay : ProgramEnd, ::testing::WithParamInterface<bool> {};

// The X server ends, or closes the program's connection (xkill, a desktop's
// Force Quit): nothing can be drawn any more, but what was learned is saved,
// and the exit code and a line on standard error tell what happened.
TEST_P(LostDisplay, SavesWhatWasLearnedAndEndsWithCodeFive) {
  start();
  ask_hi();
  if (GetParam()) {
    session.stop_server();
  } else {
    ASSERT_TRUE(session.kill_client()) << session.diagnostics();
  }
  EXPECT_EQ(end_code(), 5);
  expect_learned_saved();
  const std::string err = session.error_output();
  EXPECT_NE(err.find("kestrim: the connection to the display"), std::string::npos) << err;
  EXPECT_NE(err.find("saving what was learned"), std::string::npos) << err;
  EXPECT_FALSE(ends_with(session.output(), kLastLine)) << "no farewell without a display";
}

TEST_F(ProgramEnd, ALostDisplayInTheHelpViewerLeavesNoStashBehind) {
  start();
  ask_hi();
  ASSERT_TRUE(session.key("F1"));
  ASSERT_TRUE(eventually([&] { return e2e::file_exists(dir.file("$.TMP")); }))
      << session.diagnostics();
  session.stop_server();
  EXPECT_EQ(end_code(), 5);
  expect_learned_saved();
  for (const char* stash : {"$.TMP", "$$.TMP", "$$$.TMP", "$$$$.TMP"}) {
    EXPECT_FALSE(e2e::file_exists(dir.file(stash))) << stash;
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, LostDisplay, ::testing::Values(true, false),
                         [](const auto& case_info) {
                           return std::string(case_info.param ? "ServerEnds" : "ConnectionClosed");
                         });

}  // namespace
