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

TEST(DebianPackage, BuildsAGameHardenedAsDebianBuildsAndLintianFindsNoError) {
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

  // A game, where Debian keeps games, with the desktop entry starting it there.
  const e2e::RunResult listed = e2e::run({"dpkg-deb", "--contents", deb});
  for (const char* file :
       {"./usr/games/kestrim", "./usr/games/kestrim-text", "./usr/games/kestrim-chip-convert",
        "./usr/share/man/man6/kestrim-text.6.gz", "./usr/share/doc/kestrim/copyright",
        "./usr/share/doc/kestrim/README.gz", "./usr/share/doc/kestrim/main_screen.png",
        "./usr/share/man/man6/kestrim.6.gz", "./usr/share/kestrim/chip.map"}) {
    EXPECT_NE(listed.out.find(std::string(file) + "\n"), std::string::npos) << file;
  }
  EXPECT_EQ(listed.out.find("./usr/bin/"), std::string::npos) << listed.out;
  const e2e::RunResult fields = e2e::run({"dpkg-deb", "--field", deb, "Section", "Recommends"});
  EXPECT_EQ(fields.out, "Section: games\nRecommends: espeak-ng | speech-dispatcher\n");
  const e2e::RunResult entry = e2e::run(
      {"sh", "-c",
       "dpkg-deb --fsys-tarfile \"$1\" | tar -xOf - ./usr/share/applications/kestrim.desktop", "sh",
       deb});
  EXPECT_NE(entry.out.find("\nExec=/usr/games/kestrim\n"), std::string::npos) << entry.out;
  // The README for users is short and says nothing of files the package
  // does not have.
  const e2e::RunResult readme = e2e::run(
      {"sh", "-c",
       "dpkg-deb --fsys-tarfile \"$1\" | tar -xOf - ./usr/share/doc/kestrim/README.gz | gzip -dc",
       "sh", deb});
  EXPECT_NE(readme.out.find("main_screen.png"), std::string::npos) << readme.out;
  EXPECT_EQ(readme.out.find("]("), std::string::npos) << "no link: " << readme.out;
  EXPECT_EQ(readme.out.find("docs/"), std::string::npos) << readme.out;

  // Every remark lintian has, down to the informational ones: no error, and
  // the programs are built with the distribution's hardening.
  const e2e::RunResult lint = e2e::run(
      {"sh", "-c", "lintian --display-info --fail-on error \"$1\" 2>&1", "sh", deb}, {}, 170000);
  EXPECT_EQ(lint.exit_code, 0) << lint.out;
  EXPECT_EQ(lint.out.find("E: "), std::string::npos) << lint.out;
#ifdef KESTRIM_HARDENED
  EXPECT_EQ(lint.out.find("hardening-"), std::string::npos) << lint.out;
#else
  std::printf("the hardening is not looked at: this build goes without it (sanitizers)\n");
#endif
  for (const char* tag : {"package-section-games", "game-outside-section"}) {
    EXPECT_EQ(lint.out.find(tag), std::string::npos) << lint.out;
  }
}

}  // namespace
