// Starts that an unlucky user or a careless launcher make: standard
// descriptors closed, a second start whose box nobody answers, and a second
// start in a directory others may not list.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "e2e_harness.h"

namespace {

using e2e::eventually;

using e2e::message_box_window;
using e2e::window_class;

struct HostileStart : e2e::ProgramTest {
  bool saved() const {
    return e2e::read_file(dir.file("KESTRIM.m0")).size() == 32775 &&
           e2e::read_file(dir.file("KESTRIM.ch")).size() == 266;
  }
};

// Standard input, output and error closed, all three or one alone: each
// closed one reads and writes nothing (it is /dev/null, never a file or the
// display's connection that the run opens after), the window still comes,
// the run goes on as ever and F7 ends it with what was learned saved.
TEST_F(HostileStart, WithStandardDescriptorsClosedEachIsNothingAndTheRunGoesOn) {
  const struct {
    const char* name;
    const char* closing;
    std::vector<int> closed;
  } cases[] = {
      {"all three", "<&- >&- 2>&-", {0, 1, 2}},
      {"standard error alone", "2>&-", {2}},
      {"standard input alone", "<&-", {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"KESTRIM.m0", "KESTRIM.ch"}) std::filesystem::remove(dir.file(name));
    e2e::Session run;
    ASSERT_TRUE(run.server_ok());
    ASSERT_TRUE(run.start(
        "/bin/sh", {"-c", std::string("exec \"$0\" ") + c.closing, e2e::kestrim_path()}, dir.path))
        << run.diagnostics();
    ASSERT_TRUE(run.find_window()) << run.diagnostics();
    for (int fd : c.closed) {
      const std::string link = "/proc/" + std::to_string(run.pid()) + "/fd/" + std::to_string(fd);
      std::error_code error;
      EXPECT_EQ(std::filesystem::read_symlink(link, error).string(), "/dev/null")
          << "descriptor " << fd << (error ? ": " + error.message() : "");
    }
    ASSERT_TRUE(run.type("1"));
    ASSERT_TRUE(run.type("HELLO"));
    ASSERT_TRUE(run.key("Return"));
    ASSERT_TRUE(run.key("F7"));
    int code = -1;
    EXPECT_TRUE(run.wait_exit(15000, &code)) << run.diagnostics();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(saved());
  }
}

// The box of a second start carries the class of the program's window, and
// a terminal signal ends it and the second start with it, answered or not.
class UnansweredBox : public HostileStart, public ::testing::WithParamInterface<int> {};

TEST_P(UnansweredBox, EndsOnASignalAndCarriesTheProgramsWindowClass) {
  start();
  e2e::Session second;
  ASSERT_TRUE(second.server_ok());
  ASSERT_TRUE(second.start(e2e::kestrim_path(), {}, dir.path)) << second.diagnostics();
  std::string box;
  ASSERT_TRUE(eventually([&] { return !(box = message_box_window(second.display())).empty(); }))
      << second.diagnostics();
  const std::string own_class = window_class(session.display(), session.window_id());
  EXPECT_NE(own_class.find("WM_CLASS(STRING) = "), std::string::npos) << own_class;
  EXPECT_EQ(window_class(second.display(), box), own_class);

  ASSERT_TRUE(second.send_signal(GetParam()));
  int code = -1;
  EXPECT_TRUE(second.wait_exit(15000, &code)) << second.diagnostics();
  EXPECT_EQ(code, 6);
  EXPECT_TRUE(session.running()) << "the first goes on";
  end();
}

INSTANTIATE_TEST_SUITE_P(Signals, UnansweredBox, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& case_info) {
                           return case_info.param == SIGTERM ? "Term" : "Hangup";
                         });

}  // namespace
