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

// The id of the window titled KESTRIM in the display's window tree, empty
// when there is none.
std::string box_window(const std::string& display) {
  const e2e::RunResult tree = e2e::run({"xwininfo", "-root", "-tree"}, {{"DISPLAY", display}});
  const size_t at = tree.out.find(" \"KESTRIM\": ");
  if (at == std::string::npos) return std::string();
  const size_t start = tree.out.rfind("0x", at);
  return start == std::string::npos ? std::string() : tree.out.substr(start, at - start);
}

std::string window_class(const std::string& display, const std::string& window) {
  return e2e::run({"xprop", "-id", window, "WM_CLASS"}, {{"DISPLAY", display}}).out;
}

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
  ASSERT_TRUE(eventually([&] { return !(box = box_window(second.display())).empty(); }))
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
