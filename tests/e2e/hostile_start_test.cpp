// Starts that an unlucky user or a careless launcher make: standard
// descriptors closed, a second start whose box nobody answers, and a second
// start in a directory others may not list.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>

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

// Standard input, output and error all closed: the window still comes, the
// run goes on as ever and F7 ends it with what was learned saved.
TEST_F(HostileStart, WithTheStandardDescriptorsClosedTheWindowComesAndF7Ends) {
  ASSERT_TRUE(
      session.start("/bin/sh", {"-c", "exec \"$0\" <&- >&- 2>&-", e2e::kestrim_path()}, dir.path))
      << session.diagnostics();
  ASSERT_TRUE(session.find_window()) << session.diagnostics();
  ASSERT_TRUE(session.type("1"));
  ASSERT_TRUE(session.type("HELLO"));
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.key("F7"));
  EXPECT_EQ(end_code(), 1);
  EXPECT_TRUE(saved());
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
