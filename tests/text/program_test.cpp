// kestrim-text is a program of its own: it needs no display, so neither SDL
// nor X is linked into it, and its command line follows Unix habits.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/test_env.h"
#include "text/text_harness.h"

namespace {

std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

TEST(TextProgram, LinksNeitherSdlNorX) {
  const std::string needed = command_output("readelf -d '" + text::program() + "' 2>&1");
  ASSERT_NE(needed.find("(NEEDED)"), std::string::npos) << needed;
  for (const char* library : {"libSDL", "libX11", "libxcb", "libGL", "libwayland"})
    EXPECT_EQ(needed.find(library), std::string::npos) << library << " in\n" << needed;
}

TEST(TextProgram, TakesOnlyItsOwnSwitches) {
  TestDir dir;
  text::Options help;
  help.args = {"--help"};
  const text::Result h = text::run(dir.path, "", help);
  EXPECT_EQ(h.exit_code, 0);
  EXPECT_NE(h.out.find("Usage: kestrim-text [-S]"), std::string::npos) << h.out;
  text::Options wrong;
  wrong.args = {"-x"};
  const text::Result w = text::run(dir.path, "A\n", wrong);
  EXPECT_EQ(w.exit_code, 2);
  EXPECT_NE(w.err.find("-x"), std::string::npos) << w.err;
  EXPECT_EQ(w.out, "");
  EXPECT_FALSE(dir.exists("KESTRIM.m0")) << "nothing is started";
}

}  // namespace
