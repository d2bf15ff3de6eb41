// KESTRIM as a user installs it: `cmake --install` into a fresh prefix, then
// the installed program started from an empty directory with a fresh home,
// in a real window. It learns into ~/.local/share/kestrim, speaks through the
// installed speech command, and a second start keeps what is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"

#ifndef KESTRIM_CMAKE_COMMAND
#define KESTRIM_CMAKE_COMMAND "cmake"
#endif
#ifndef KESTRIM_SOURCE_DIR
#define KESTRIM_SOURCE_DIR "."
#endif
#ifndef KESTRIM_CPACK_COMMAND
#define KESTRIM_CPACK_COMMAND "cpack"
#endif

namespace fs = std::filesystem;

namespace {

// Compared with the very end of the output, so the two spaces and the closing newline count.
const char* const kLastLine = "End KESTRIM  program\n";

using e2e::ends_with;
using e2e::eventually;

// Searching backwards from position 0 can match only at the start, so this is a prefix test; an
// empty string fails it.
bool is_png(const std::string& path) { return e2e::read_file(path).rfind("\x89PNG\r\n", 0) == 0; }

// Callers compare the whole list, so one unexpected file fails them as surely as a missing one.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code passed in, a directory that cannot be opened gives an empty list instead
  // of an exception.
  for (const auto& entry : fs::directory_iterator(dir, ec))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified. Sorting goes by byte value, which puts capitals first:
  // KESTRIM.m0 comes before chip.map.
  std::sort(names.begin(), names.end());
  return names;
}

// Every test gets a fixture of its own, so each one installs afresh and may change its prefix and
// home without disturbing the others.
struct Installation : ::testing::Test {
  e2e::TempDir root;
  std::string prefix, home, start_dir, user_dir;
  // A failed assertion in here keeps the test body from running against half an installation.
  void SetUp() override {
    ASSERT_FALSE(root.path.empty());
    prefix = root.file("prefix");
    home = root.file("home");
    start_dir = root.file("somewhere");
    // Only named here, not created: on a fresh start the program has to make it, and a test that
    // wants files there beforehand must create it first.
    user_dir = home + "/.local/share/kestrim";
    fs::create_directories(home);
    fs::create_directories(start_dir);
    const e2e::RunResult r = e2e::run(
        {KESTRIM_CMAKE_COMMAND, "--install", e2e::build_dir(), "--prefix", prefix}, {}, 60000);
    ASSERT_EQ(r.exit_code, 0) << r.out;
  }
  std::string program() const { return prefix + "/bin/kestrim"; }
  // A fresh user: a home of its own, no XDG_DATA_HOME, and a PATH on which
  // only the installation can have put a speech command.
  e2e::Env user_env(const std::string& wav) const {
    // The empty optional stands for a variable that is taken away. Without XDG_DATA_HOME the data
    // directory falls back to .local/share under HOME, which is where user_dir points.
    return {{"HOME", home},
            {"XDG_DATA_HOME", std::nullopt},
            {"PATH", "/usr/bin:/bin"},
            {"KESTRIM_SPEECH_WAV", wav}};
  }
};

TEST_F(Installation, EveryFileIsInPlace) {
  for (const char* file :
       {"bin/kestrim", "bin/kestrim-text", "bin/kestrim-chip-convert", "libexec/kestrim/read",
        "share/kestrim/chip.map", "share/kestrim/help.hlp"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;
  }
  EXPECT_EQ(fs::file_size(prefix + "/share/kestrim/chip.map"), 12566u);
  EXPECT_EQ(fs::file_size(prefix + "/share/kestrim/kestrim.ind"), 0u);
  EXPECT_EQ(fs::file_size(prefix + "/share/kestrim/kestrim.dat"), 0u);
  const auto exec = fs::status(prefix + "/libexec/kestrim/read").permissions();
  EXPECT_NE(exec & fs::perms::owner_exec, fs::perms::none) << "the speech command can be run";

  const std::string entry = e2e::read_file(prefix + "/share/applications/kestrim.desktop");
  EXPECT_NE(entry.find("\nExec=" + prefix + "/bin/kestrim\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nExec=" + prefix + "/bin/kestrim -S\n"), std::string::npos)
      << "the action Start with speech: " << entry;
  EXPECT_NE(entry.find("\nIcon=kestrim\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nSingleMainWindow=true\n"), std::string::npos)
      << "a second start is refused, so the desktop offers no new window: " << entry;
  // Menus and task bars ask for the small sizes, software centres the large.
  for (const char* size : {"16x16", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
    EXPECT_TRUE(is_png(prefix + "/share/icons/hicolor/" + size + "/apps/kestrim.png")) << size;
  }
  const std::string metainfo =
      e2e::read_file(prefix + "/share/metainfo/org.kestrim.kestrim.metainfo.xml");
  for (const char* part : {"<url type=\"homepage\">https://", "<screenshot type=\"default\">",
                           "/main_screen.png</image>"}) {
    EXPECT_NE(metainfo.find(part), std::string::npos) << part;
  }
  // The picture the metainfo shows is installed too, beside the README that names it.
  EXPECT_TRUE(is_png(prefix + "/share/doc/kestrim/main_screen.png"));
  EXPECT_EQ(e2e::read_file(prefix + "/share/doc/kestrim/README.gz").rfind("\x1f\x8b", 0), 0u);
  for (const char* page :
       {"man6/kestrim.6.gz", "man6/kestrim-text.6.gz", "man1/kestrim-chip-convert.1.gz"}) {
    EXPECT_EQ(e2e::read_file(prefix + "/share/man/" + page).rfind("\x1f\x8b", 0), 0u) << page;
  }
  // The licence with the fonts' whole acknowledgement, both of its parts.
  const std::string copyright = e2e::read_file(prefix + "/share/doc/kestrim/copyright");
  for (const char* part : {"Permission is hereby granted", "Dr.", "A. V. Hershey", "James Hurt",
                           "Cognition, Inc.", "*EXCEPT* the format distributed by"}) {
    EXPECT_NE(copyright.find(part), std::string::npos) << part;
  }
}

// The files the desktop reads pass its own checks, without a single hint.
TEST_F(Installation, DesktopEntryAndMetainfoValidate) {
  // The tool's name is for looking it up and for the trace; argv is the whole command, name
  // included.
  struct Check {
    const char* tool;
    std::vector<std::string> argv;
  };
  const Check checks[] = {
      {"desktop-file-validate",
       {"desktop-file-validate", prefix + "/share/applications/kestrim.desktop"}},
      {"appstreamcli",
       {"appstreamcli", "validate", "--no-net", "--pedantic",
        prefix + "/share/metainfo/org.kestrim.kestrim.metainfo.xml"}},
  };
  for (const Check& check : checks) {
    SCOPED_TRACE(check.tool);
    const e2e::RunResult found = e2e::run({"sh", "-c", std::string("command -v ") + check.tool});
    // Going on with the loop, rather than skipping the test, still lets the other tool have its
    // turn.
    if (found.exit_code != 0) {
      std::printf("skipped: %s is not installed (make test installs it)\n", check.tool);
      continue;
    }
    // The shell takes the word after the script as its $0 and what follows as "$@", so the paths
    // need no quoting of their own. Standard error is joined to the output so that warnings are
    // seen wherever they are printed.
    std::vector<std::string> argv = {"sh", "-c", "\"$@\" 2>&1", "sh"};
    argv.insert(argv.end(), check.argv.begin(), check.argv.end());
    e2e::RunResult r = e2e::run(argv, {}, 60000);
    // A validator older than the key SingleMainWindow (desktop-file-utils
    // before 0.27) takes it for an unknown one; that, and only that, is
    // forgiven it.
    const std::string too_old = prefix +
                                "/share/applications/kestrim.desktop: error: file contains key "
                                "\"SingleMainWindow\" in group \"Desktop Entry\", but keys "
                                "extending the format should start with \"X-\"\n";
    // Compared whole: one more complaint in the output makes it differ, and the failure stands.
    if (r.out == too_old) r = {.started = true, .timed_out = false, .exit_code = 0, .out = ""};
    EXPECT_EQ(r.exit_code, 0) << r.out;
    // If the phrase is absent, find gives npos and substr keeps the entire output, so a tool that
    // says nothing passes and one that says anything else does not.
    const std::string said = r.out.substr(0, r.out.find("Validation was successful"));
    // The set holds single bytes: space, newline and the three UTF-8 bytes of the check mark.
    EXPECT_EQ(said.find_first_not_of(" \n\xe2\x9c\x94"), std::string::npos)
        << "no warning, no hint: " << r.out;
  }
}

// ELF files whose symbol table or debugging information is still there.
bool has_symbols(const std::string& path) {
  // The file is searched as plain bytes, without reading its section table. The ELF mark is
  // written in two pieces because the E would otherwise be read as part of the hex escape. The
  // length 8 takes in the zero byte that ends the section name; without it the string would stop
  // after seven characters. Either name is enough.
  const std::string bytes = e2e::read_file(path);
  return bytes.rfind(
             "\x7f"
             "ELF",
             0) == 0 &&
         (bytes.find(std::string(".symtab\0", 8)) != std::string::npos ||
          bytes.find(".debug_info") != std::string::npos);
}

// Every file under a directory, as paths relative to it.
std::vector<std::string> files_under(const std::string& dir) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
    if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), dir).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// make uninstall takes away what the installation into the prefix wrote,
// however the build was used since: building the package installs too (into
// a directory of its own, with /usr paths) and must not change what is
// removed. The user's files in the prefix stay, and so does an installed
// file that changed since (what KESTRIM learned where the prefix's data
// directory is the user's).
TEST_F(Installation, UninstallRemovesWhatTheInstallationWroteAndNothingElse) {
  if (e2e::run({"sh", "-c", "command -v dpkg-shlibdeps && command -v make"}).exit_code != 0)
    GTEST_SKIP() << "dpkg-shlibdeps or make is not installed (make test installs them)";
  ASSERT_FALSE(files_under(prefix).empty());
  const std::vector<std::string> users = {"bin/a-program-of-the-users",
                                          "share/applications/another.desktop",
                                          "share/kestrim/notes.txt"};
  for (const std::string& f : users) e2e::write_file(prefix + "/" + f, "the user's\n");
  e2e::write_file(prefix + "/share/kestrim/kestrim.dat", "learned\n");

  e2e::TempDir package;
  const e2e::RunResult made =
      e2e::run({"sh", "-c", "cd \"$1\" && \"$2\" -G DEB -B \"$3\" 2>&1", "sh", e2e::build_dir(),
                KESTRIM_CPACK_COMMAND, package.path},
               {}, 170000);
  ASSERT_EQ(made.exit_code, 0) << made.out;

  const e2e::RunResult undone = e2e::run(
      {"sh", "-c", "make -C \"$1\" --no-print-directory uninstall BUILD=\"$2\" PREFIX=\"$3\" 2>&1",
       "sh", KESTRIM_SOURCE_DIR, e2e::build_dir(), prefix},
      {}, 60000);
  ASSERT_EQ(undone.exit_code, 0) << undone.out;
  std::vector<std::string> left = users;
  left.push_back("share/kestrim/kestrim.dat");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(files_under(prefix), left) << undone.out;
  EXPECT_NE(undone.out.find("Keeping: " + prefix + "/share/kestrim/kestrim.dat"), std::string::npos)
      << undone.out;
  EXPECT_EQ(undone.out.find("/usr/"), std::string::npos) << "nothing of the package's\n"
                                                         << undone.out;
  // KESTRIM's own directories go once empty; the others are the user's.
  EXPECT_FALSE(fs::exists(prefix + "/libexec/kestrim"));
  EXPECT_FALSE(fs::exists(prefix + "/share/doc/kestrim"));
  EXPECT_TRUE(fs::is_directory(prefix + "/share/applications"));

  // Once undone, there is nothing left to undo, and nothing more goes.
  const e2e::RunResult again = e2e::run(
      {"sh", "-c", "make -C \"$1\" --no-print-directory uninstall BUILD=\"$2\" PREFIX=\"$3\" 2>&1",
       "sh", KESTRIM_SOURCE_DIR, e2e::build_dir(), prefix},
      {}, 60000);
  EXPECT_NE(again.exit_code, 0) << again.out;
  EXPECT_NE(again.out.find("nothing is removed"), std::string::npos) << again.out;
  EXPECT_EQ(files_under(prefix), left);

  // The build's own target does the same, for the prefix PREFIX names.
  ASSERT_EQ(e2e::run({KESTRIM_CMAKE_COMMAND, "--install", e2e::build_dir(), "--prefix", prefix}, {},
                     60000)
                .exit_code,
            0);
  const e2e::RunResult target =
      e2e::run({"sh", "-c", "\"$1\" --build \"$2\" --target uninstall 2>&1", "sh",
                KESTRIM_CMAKE_COMMAND, e2e::build_dir()},
               {{"PREFIX", prefix}}, 60000);
  ASSERT_EQ(target.exit_code, 0) << target.out;
  std::vector<std::string> users_only = users;
  std::sort(users_only.begin(), users_only.end());
  EXPECT_EQ(files_under(prefix), users_only) << target.out;
}

TEST_F(Installation, StripInstallStripsEveryProgram) {
  const std::string stripped = root.file("stripped");
  const e2e::RunResult r = e2e::run(
      {KESTRIM_CMAKE_COMMAND, "--install", e2e::build_dir(), "--prefix", stripped, "--strip"}, {},
      60000);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  for (const char* program : {"bin/kestrim", "bin/kestrim-text", "bin/kestrim-chip-convert"}) {
    SCOPED_TRACE(program);
    EXPECT_TRUE(has_symbols(prefix + "/" + program)) << "a plain install keeps them";
    EXPECT_FALSE(has_symbols(stripped + "/" + program));
    const e2e::RunResult version = e2e::run({stripped + "/bin/kestrim", "--version"});
    EXPECT_EQ(version.exit_code, 0) << "the stripped program still runs";
  }
}

// kestrim-text, installed beside the window, works where the window would:
// a fresh user's data directory, seeded from the installation.
TEST_F(Installation, TheTextProgramLearnsIntoTheSameDataDirectory) {
  const e2e::RunResult r =
      e2e::run({"sh", "-c", "cd \"$1\" && printf 'HELLO FROM EARTH\\n' | \"$2\"", "sh", start_dir,
                prefix + "/bin/kestrim-text"},
               user_env(root.file("said.wav")));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, ".\n");
  EXPECT_EQ(names_in(start_dir), std::vector<std::string>{}) << "the start directory stays empty";
  EXPECT_EQ(fs::file_size(user_dir + "/chip.map"), 12566u) << "seeded from the installation";
  EXPECT_EQ(e2e::read_file(user_dir + "/KESTRIM.m0").size(), 32775u);
  EXPECT_NE(e2e::read_file(user_dir + "/KESTRIM.ch").find('H', 7), std::string::npos);
}

// Two runs over one home: the first must create and fill the data directory, the second must leave
// every byte of it alone.
TEST_F(Installation, FreshUserLearnsIntoTheDataDirectoryAndASecondStartKeepsIt) {
  const std::string missing = e2e::missing_tools();
  if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
  const std::string wav = root.file("said.wav");
  const std::string m0 = user_dir + "/KESTRIM.m0", ch = user_dir + "/KESTRIM.ch";
  {
    e2e::Session session;
    ASSERT_TRUE(session.server_ok());
    ASSERT_TRUE(session.start(program(), {"-S"}, start_dir, user_env(wav)))
        << session.diagnostics();
    ASSERT_TRUE(session.find_window()) << session.diagnostics();
    EXPECT_NE(session.output().find("FILE KESTRIM.m0 not found\n"), std::string::npos)
        << session.output();
    // Existence is asked first because file_size throws on a missing file, and the test may look
    // before the speech command has written anything.
    EXPECT_TRUE(eventually([&] { return fs::exists(wav) && fs::file_size(wav) > 44; }))
        << "the greeting is spoken through the installed speech command";
    ASSERT_TRUE(session.type("1"));
    ASSERT_TRUE(session.type("HELLO FROM EARTH"));
    ASSERT_TRUE(session.key("Return"));
    ASSERT_TRUE(session.key("F3"));
    // Both files are awaited while the program still runs, so it is F3 and not the end of the
    // program that saves them here.
    EXPECT_TRUE(eventually([&] {
      return e2e::read_file(m0).size() == 32775 && e2e::read_file(ch).size() == 266;
    })) << session.diagnostics();
    // The search starts behind the first seven bytes, the same length as the head of the table
    // built in the last test.
    EXPECT_NE(e2e::read_file(ch).find('H', 7), std::string::npos) << "the question was learned";
    ASSERT_TRUE(session.key("F7"));
    // Starts at a value the test does not accept, so a wait that fails cannot pass for a proper
    // end.
    int code = -1;
    EXPECT_TRUE(session.wait_exit(15000, &code)) << session.diagnostics();
    EXPECT_EQ(code, 1);
    // Looked at only after the exit, when the last line must have been printed.
    EXPECT_TRUE(ends_with(session.output(), kLastLine)) << session.output();
  }
  EXPECT_EQ(names_in(start_dir), std::vector<std::string>{}) << "the start directory stays empty";
  EXPECT_EQ(names_in(user_dir),
            (std::vector<std::string>{"KESTRIM.ch", "KESTRIM.m0", "chip.map", "help.hlp",
                                      "kestrim.dat", "kestrim.ind"}));

  // What the user has there now, a dictionary word among it, stays as it is.
  const std::string learned_m0 = e2e::read_file(m0), learned_ch = e2e::read_file(ch);
  const std::string index = "CAT   ";
  // The text has 25 characters and is filled up with 48 spaces to a record of 73; the index entry
  // above is likewise filled up to six.
  const std::string record = "a small animal that purrs" + std::string(73 - 25, ' ');
  e2e::write_file(user_dir + "/kestrim.ind", index);
  e2e::write_file(user_dir + "/kestrim.dat", record);
  const std::string help = e2e::read_file(user_dir + "/help.hlp");
  {
    e2e::Session again;
    ASSERT_TRUE(again.server_ok());
    ASSERT_TRUE(again.start(program(), {}, start_dir, user_env(wav))) << again.diagnostics();
    ASSERT_TRUE(again.find_window()) << again.diagnostics();
    EXPECT_EQ(again.output().find("not found"), std::string::npos)
        << "the learned files were found: " << again.output();
    // No sentence is typed in this run, so there is nothing new to learn and the files can be
    // compared byte for byte.
    ASSERT_TRUE(again.type("1"));
    ASSERT_TRUE(again.key("F7"));
    int code = -1;
    EXPECT_TRUE(again.wait_exit(15000, &code)) << again.diagnostics();
    EXPECT_EQ(code, 1);
  }
  EXPECT_EQ(e2e::read_file(m0), learned_m0);
  EXPECT_EQ(e2e::read_file(ch), learned_ch);
  EXPECT_EQ(e2e::read_file(user_dir + "/kestrim.ind"), index);
  EXPECT_EQ(e2e::read_file(user_dir + "/kestrim.dat"), record);
  EXPECT_EQ(e2e::read_file(user_dir + "/help.hlp"), help);
  EXPECT_EQ(names_in(start_dir), std::vector<std::string>{});
}

TEST_F(Installation, DosFilesInCapitalsAreTakenAsTheirOwn) {
  const std::string missing = e2e::missing_tools();
  if (!missing.empty()) GTEST_SKIP() << "needs " << missing;
  // Learned files carried over from the DOS machine, named in capitals.
  std::string memory = "KESTRIM";
  // Seven letters and 16384 pairs of bytes make 7 + 32768 = 32775, the size the program saves.
  for (int i = 0; i < 16384; ++i) memory += std::string("\x01\x80", 2);
  // 5 + 2 + 259 = 266 bytes, the size of a saved table. The zeros are made by count, since a
  // literal would end at the first of them.
  std::string table = std::string(5, '\0') + std::string("\x03\x01", 2) + std::string(259, 'Q');
  // The program has not run yet, so the data directory is not there.
  fs::create_directories(user_dir);
  e2e::write_file(user_dir + "/KESTRIM.M0", memory);
  e2e::write_file(user_dir + "/KESTRIM.CH", table);
  e2e::Session session;
  ASSERT_TRUE(session.server_ok());
  ASSERT_TRUE(session.start(program(), {}, start_dir, user_env(root.file("unused.wav"))))
      << session.diagnostics();
  ASSERT_TRUE(session.find_window()) << session.diagnostics();
  EXPECT_EQ(session.output().find("not found"), std::string::npos) << session.output();
  ASSERT_TRUE(session.type("1"));
  // Makes the program write the files, so the comparison at the end covers saving as well as
  // loading.
  ASSERT_TRUE(session.key("F3"));
  ASSERT_TRUE(session.key("F7"));
  int code = -1;
  EXPECT_TRUE(session.wait_exit(15000, &code)) << session.diagnostics();
  EXPECT_EQ(code, 1);
  // Where file names are case-sensitive, a copy saved as KESTRIM.m0 would show up here as an extra
  // name.
  EXPECT_EQ(names_in(user_dir),
            (std::vector<std::string>{"KESTRIM.CH", "KESTRIM.M0", "chip.map", "help.hlp",
                                      "kestrim.dat", "kestrim.ind"}))
      << "saved under the names they came with, no second copy";
  EXPECT_EQ(e2e::read_file(user_dir + "/KESTRIM.M0"), memory) << "read and written back as is";
  EXPECT_EQ(e2e::read_file(user_dir + "/KESTRIM.CH"), table);
}

}  // namespace
