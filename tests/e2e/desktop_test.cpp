// KESTRIM as a desktop program: the switches a user tries first, `make run`
// ending as a user expects, and the window's own icon.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"

// Last: its macros (None, Bool, Status) would rename parts of the test library.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#ifndef KESTRIM_SOURCE_DIR
#define KESTRIM_SOURCE_DIR "."
#endif

namespace {

const char* const kBadSwitch =
    "Not correct comand line key for sound blaster\n Run   KESTRIM.EXE [-S]\n";

// Without any display: the two switches must answer before a window is tried.
const e2e::Env kNoDisplay = {{"DISPLAY", std::nullopt},
                             {"WAYLAND_DISPLAY", std::nullopt},
                             {"SDL_VIDEODRIVER", std::nullopt}};

TEST(InfoSwitches, HelpAndVersionAnswerOnStandardOutputWithCodeZero) {
  const e2e::RunResult help = e2e::run({e2e::kestrim_path(), "--help"}, kNoDisplay);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("Usage: kestrim [-S] [--whole-pixels]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
  const e2e::RunResult version = e2e::run({e2e::kestrim_path(), "--version"}, kNoDisplay);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "KESTRIM 1.0\n");
}

// --help, the manual and the README that comes with the package name every
// option, variable and key that changes what KESTRIM does; --help in columns.
TEST(InfoSwitches, HelpManualAndShippedReadmeNameEveryOptionVariableAndKey) {
  const e2e::RunResult help = e2e::run({e2e::kestrim_path(), "--help"}, kNoDisplay);
  ASSERT_EQ(help.exit_code, 0);
  std::string manual = e2e::read_file(std::string(KESTRIM_SOURCE_DIR) + "/data/kestrim.6");
  // The manual's source writes a dash as \-.
  for (size_t at = manual.find("\\-"); at != std::string::npos; at = manual.find("\\-", at))
    manual.erase(at, 1);
  const std::string readme = e2e::read_file(std::string(KESTRIM_SOURCE_DIR) + "/data/README");
  const struct {
    const char* name;
    const std::string& text;
  } docs[] = {{"--help", help.out}, {"kestrim(6)", manual}, {"README", readme}};
  for (const auto& doc : docs) {
    for (const char* term :
         {"-S", "--whole-pixels", "--help", "--version", "KESTRIM_WHOLE_PIXELS",
          "KESTRIM_SPEECH_COMMAND", "KESTRIM_SPEECH_VOICE", "KESTRIM_SPEECH_WAV", "XDG_DATA_HOME",
          "Alt+Enter", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "Esc"}) {
      EXPECT_NE(doc.text.find(term), std::string::npos) << doc.name << " does not name " << term;
    }
  }
  // Every option and variable of --help has its words in one column.
  std::stringstream lines(help.out);
  std::string line;
  int named = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("  -", 0) != 0 && line.rfind("  K", 0) != 0 && line.rfind("  X", 0) != 0)
      continue;
    ++named;
    const size_t words = line.find_first_not_of(' ', line.find("  ", 2));
    EXPECT_EQ(words, 26u) << line;
    EXPECT_LE(line.size(), 79u) << line;
  }
  EXPECT_GE(named, 9) << help.out;
  // The manual says each exit code on a line of its own.
  const size_t exit_status = manual.find(".SH EXIT STATUS");
  ASSERT_NE(exit_status, std::string::npos);
  for (const char* code : {".B 0\n", ".B 1\n", ".B 2\n", ".B 4\n", ".B 5\n", ".B 6\n"})
    EXPECT_NE(manual.find(code, exit_status), std::string::npos) << code;
}

TEST(InfoSwitches, AnyOtherSwitchStillEndsWithCodeTwoAndTheUsageLines) {
  const std::string missing = e2e::missing_tools();
  if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
  for (const char* arg : {"--Help", "--versions", "-x"}) {
    SCOPED_TRACE(arg);
    e2e::RunDir dir;
    e2e::Session session;
    ASSERT_TRUE(session.start(e2e::kestrim_path(), {arg}, dir.path)) << session.diagnostics();
    int code = -1;
    ASSERT_TRUE(session.wait_exit(15000, &code)) << session.diagnostics();
    EXPECT_EQ(code, 2);
    EXPECT_EQ(session.output(), kBadSwitch);
    EXPECT_EQ(session.error_output(), "Try 'kestrim --help' for more information.\n");
  }
}

// `make run` without its build step, in a run directory of the test's own:
// the recipe that starts KESTRIM and hands back its exit code.
// make web-deps asks the package manager for what building the page needs
// and no more; make web-test-deps adds the browser and the test modules.
// The package tools are stand-ins that say every package is missing and
// write down what they are asked to install.
TEST(MakeDeps, TheBuildOfThePageInstallsNoBrowserAndItsTestsDo) {
  e2e::TempDir tools, build;
  const std::string log = tools.file("asked");
  const auto stub = [&](const char* name, const std::string& body) {
    e2e::write_file(tools.file(name), "#!/bin/sh\n" + body);
    chmod(tools.file(name).c_str(), 0755);
  };
  stub("dpkg-query", "exit 1\n");
  stub("apt-cache", "exit 0\n");
  stub("apt-get", "echo \"apt-get $*\" >> '" + log + "'\n");
  stub("sudo", "exec \"$@\"\n");
  stub("node", "exit 0\n");
  stub("npm", "echo \"npm $*\" >> '" + log + "'\n");
  const auto make = [&](const char* target) {
    std::remove(log.c_str());
    const e2e::RunResult r =
        e2e::run({"sh", "-c", "make -s --no-print-directory -C \"$1\" \"$2\" BUILD=\"$3\" 2>&1",
                  "sh", KESTRIM_SOURCE_DIR, target, build.path},
                 {{"PATH", tools.path + ":/usr/bin:/bin"},
                  {"MAKEFLAGS", std::nullopt},
                  {"MAKELEVEL", std::nullopt},
                  {"MFLAGS", std::nullopt}},
                 60000);
    EXPECT_EQ(r.exit_code, 0) << target << ": " << r.out;
    return e2e::read_file(log);
  };
  const std::string web = make("web-deps");
  for (const char* needed : {" emscripten", " node-acorn", "jszip"})
    EXPECT_NE(web.find(needed), std::string::npos) << needed << " in: " << web;
  for (const char* not_needed : {"chromium", " npm", "nodejs", "npm ci"})
    EXPECT_EQ(web.find(not_needed), std::string::npos) << not_needed << " in: " << web;
  const std::string tests = make("web-test-deps");
  for (const char* needed : {" emscripten", "chromium", "npm ci"})
    EXPECT_NE(tests.find(needed), std::string::npos) << needed << " in: " << tests;
}

struct MakeRun : ::testing::Test {
  e2e::TempDir run_dir;
  e2e::Session session;
  void SetUp() override {
    const std::string missing = e2e::missing_tools();
    if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
    ASSERT_TRUE(session.server_ok());
  }
  bool start(const std::string& args) {
    // Not the make that may run these tests: its job server is not ours.
    return session.start(
        "make",
        {"-s", "--no-print-directory", "-C", KESTRIM_SOURCE_DIR, "run", "BUILD=" + e2e::build_dir(),
         "RUN_NEEDS=", "RUN_DIR=" + run_dir.path, "ARGS=" + args},
        "", {{"MAKEFLAGS", std::nullopt}, {"MAKELEVEL", std::nullopt}, {"MFLAGS", std::nullopt}});
  }
};

TEST_F(MakeRun, ANormalEndIsNoError) {
  ASSERT_TRUE(start("")) << session.diagnostics();
  ASSERT_TRUE(session.find_window()) << session.diagnostics();
  EXPECT_TRUE(e2e::file_exists(run_dir.file("chip.map"))) << "the run directory was seeded";
  ASSERT_TRUE(session.type("1"));
  ASSERT_TRUE(session.key("F7"));
  int code = -1;
  ASSERT_TRUE(session.wait_exit(20000, &code)) << session.diagnostics();
  EXPECT_EQ(code, 0) << session.diagnostics();
  EXPECT_TRUE(e2e::ends_with(session.output(), "End KESTRIM  program\n")) << session.output();
  EXPECT_EQ(session.error_output().find("make"), std::string::npos)
      << "make reports nothing: " << session.error_output();
}

TEST_F(MakeRun, AnyOtherEndIsPassedOn) {
  ASSERT_TRUE(start("-x")) << session.diagnostics();
  int code = -1;
  ASSERT_TRUE(session.wait_exit(20000, &code)) << session.diagnostics();
  EXPECT_NE(code, 0) << session.diagnostics();
  EXPECT_EQ(session.output(), kBadSwitch);
}

// The window's icon as the desktop reads it (_NET_WM_ICON: width, height,
// then ARGB pixels, for each size), against the icons the build made: every
// size a task bar or window list draws, from small to large.
TEST(WindowIcon, IsKestrimsPictureAtEverySizeATaskBarDraws) {
  const std::string missing = e2e::missing_tools();
  if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
  e2e::RunDir dir;
  e2e::Session session;
  ASSERT_TRUE(session.start(e2e::kestrim_path(), {}, dir.path)) << session.diagnostics();
  ASSERT_TRUE(session.find_window()) << session.diagnostics();

  const std::vector<unsigned long> sizes = {16, 24, 32, 48, 64, 128};
  Display* display = XOpenDisplay(session.display().c_str());
  ASSERT_NE(display, nullptr);
  const Window window = std::strtoul(session.window_id().c_str(), nullptr, 0);
  const Atom icon_atom = XInternAtom(display, "_NET_WM_ICON", False);
  std::vector<unsigned long> icon, found;
  EXPECT_TRUE(e2e::eventually([&] {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, icon_atom, 0, 1 << 20, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
      const auto* longs = reinterpret_cast<const unsigned long*>(data);
      icon.assign(longs, longs + count);
    }
    if (data) XFree(data);
    found.clear();
    for (size_t at = 0; at + 2 <= icon.size(); at += 2 + icon[at] * icon[at + 1]) {
      found.push_back(icon[at] == icon[at + 1] ? icon[at] : 0);
    }
    return found == sizes;
  })) << "the window's icon sizes: "
      << testing::PrintToString(found);
  XCloseDisplay(display);

  size_t at = 0;
  for (const unsigned long side : sizes) {
    SCOPED_TRACE(side);
    ASSERT_LE(at + 2 + side * side, icon.size());
    const std::string png = e2e::build_dir() + "/icons/" + std::to_string(side) + "x" +
                            std::to_string(side) + "/kestrim.png";
    SDL_Surface* loaded = IMG_Load(png.c_str());
    ASSERT_NE(loaded, nullptr) << png;
    SDL_Surface* want = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(want, nullptr);
    int differ = 0;
    for (unsigned long y = 0; y < side; ++y)
      for (unsigned long x = 0; x < side; ++x) {
        const auto* p = static_cast<const uint8_t*>(want->pixels) + y * want->pitch + 4 * x;
        const unsigned long argb =
            static_cast<unsigned long>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
        differ += (icon[at + 2 + y * side + x] & 0xFFFFFFFFul) != argb;
      }
    SDL_FreeSurface(want);
    EXPECT_EQ(differ, 0) << "pixels unlike the desktop icon";
    at += 2 + side * side;
  }
  ASSERT_TRUE(session.type("1"));
  ASSERT_TRUE(session.key("F7"));
  EXPECT_TRUE(session.wait_exit(15000)) << session.diagnostics();
}

}  // namespace
