// The Debian package of this build, made with cpack as `make deb` makes it and
// checked by lintian as the distribution checks packages.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e_harness.h"

#ifndef KESTRIM_CPACK_COMMAND
#define KESTRIM_CPACK_COMMAND "cpack"
#endif

namespace fs = std::filesystem;

namespace {

bool installed(const char* tool) {
  return e2e::run({"sh", "-c", std::string("command -v ") + tool}).exit_code == 0;
}

TEST(DebianPackage, BuildsAndLintianFindsNoError) {
  for (const char* tool : {"lintian", "dpkg-deb", "dpkg-shlibdeps"}) {
    if (!installed(tool)) GTEST_SKIP() << tool << " is not installed (make test installs it)";
  }
  e2e::TempDir out;
  ASSERT_FALSE(out.path.empty());
  // A package directory of its own, so that `make deb` and a second build's
  // test do not meet here.
  const e2e::RunResult made = e2e::run({"sh", "-c", "cd \"$1\" && \"$2\" -G DEB -B \"$3\" 2>&1",
                                        "sh", e2e::build_dir(), KESTRIM_CPACK_COMMAND, out.path},
                                       {}, 170000);
  ASSERT_EQ(made.exit_code, 0) << made.out;
  std::string deb;
  for (const auto& entry : fs::directory_iterator(out.path))
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  ASSERT_FALSE(deb.empty()) << made.out;

  const e2e::RunResult listed = e2e::run({"dpkg-deb", "--contents", deb});
  for (const char* file :
       {"./usr/bin/kestrim", "./usr/bin/kestrim-chip-convert", "./usr/share/doc/kestrim/copyright",
        "./usr/share/man/man6/kestrim.6.gz", "./usr/share/kestrim/chip.map"}) {
    EXPECT_NE(listed.out.find(std::string(file) + "\n"), std::string::npos) << file;
  }
  const e2e::RunResult lint =
      e2e::run({"sh", "-c", "lintian --fail-on error \"$1\" 2>&1", "sh", deb}, {}, 170000);
  EXPECT_EQ(lint.exit_code, 0) << lint.out;
  EXPECT_EQ(lint.out.find("E: "), std::string::npos) << lint.out;
}

}  // namespace
