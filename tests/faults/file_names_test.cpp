// Names that stand for more than one file: the same name in several cases
// (files brought over from DOS beside the ones a first start made), and
// symbolic links to files elsewhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "common/settings.h"
#include "dict/dictionary.h"
#include "engine/bit_memory.h"
#include "engine/conversation.h"
#include "faults/faults_support.h"
#include "platform/backend/headless/headless.h"
#include "support/other_user.h"
#include "support/test_env.h"
#include "ui/window_table.h"

namespace {

namespace fs = std::filesystem;

std::string record(const std::string& translation) {
  return translation + std::string(73 - translation.size(), ' ');
}

// Files written at the given second, so which one was written last is plain.
void write_at(const TestDir& dir, const std::string& name, const std::string& bytes, time_t when) {
  dir.write(name, bytes);
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.file(name).c_str(), times, 0), 0);
}

std::string look_up(const char* word) {
  std::strcpy(dict_key, word);
  char text[80];
  dict_lookup(text);
  return text;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct Dictionaries {
  const char* name;
  // Each file with the second it was written.
  struct File {
    const char* name;
    const char* word;  // the index's key, or the record's translation
    time_t when;
  } files[4];
  const char* translation;  // what CAT is found with
  const char* index_used;
  const char* records_used;
};

void PrintTo(const Dictionaries& d, std::ostream* out) { *out << d.name; }

class SpelledTwice : public ::testing::TestWithParam<Dictionaries> {};

// The index is the spelling written last, and its records are always the
// ones spelled like it, even when the other spelling's were written later.
TEST_P(SpelledTwice, TheIndexWrittenLastIsReadWithTheRecordsSpelledLikeIt) {
  const Dictionaries& d = GetParam();
  TestDir dir(false);
  std::memcpy(prog_name, "KESTRIM", 8);
  for (const auto& file : d.files) {
    const bool index = std::strchr("dD", file.name[std::strlen(file.name) - 1]) != nullptr;
    write_at(dir, file.name, index ? std::string(file.word) + "   " : record(file.word), file.when);
  }
  load_dictionary();
  EXPECT_EQ(look_up("CAT"), d.translation);
  EXPECT_EQ(look_up("CAT"), d.translation);
  look_up("DOG");
  dict_store("barks");
  save_dictionary_index();
  const std::string out = headless::stdout_text();
  // Each file is named once in the run, however often it is opened.
  EXPECT_EQ(count_of(out, std::string("FILE ") + d.index_used + " used"), 1) << out;
  EXPECT_EQ(count_of(out, std::string("FILE ") + d.records_used + " used"), 1) << out;
  EXPECT_EQ(count_of(out, " used, "), 2) << out;
  // The new word went where the translation came from.
  const auto index = dir.read(d.index_used);
  EXPECT_EQ(std::string(index.begin(), index.end()), "CAT   DOG   ");
  const auto records = dir.read(d.records_used);
  EXPECT_EQ(std::string(records.begin(), records.end()), record(d.translation) + record("barks"));
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, SpelledTwice,
    ::testing::Values(
        // The first start made the empty pair; the DOS pair was copied in after.
        Dictionaries{"BroughtOverAfterTheFirstStart",
                     {{"kestrim.ind", "CAT", 1000},
                      {"kestrim.dat", "", 1000},
                      {"KESTRIM.IND", "CAT", 2000},
                      {"KESTRIM.DAT", "a small animal", 2000}},
                     "a small animal",
                     "KESTRIM.IND",
                     "KESTRIM.DAT"},
        Dictionaries{"RecordsOfTheOtherSpellingWrittenLater",
                     {{"KESTRIM.IND", "CAT", 1000},
                      {"KESTRIM.DAT", "not this one", 4000},
                      {"kestrim.ind", "CAT", 3000},
                      {"kestrim.dat", "a pet", 2000}},
                     "a pet",
                     "kestrim.ind",
                     "kestrim.dat"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(SpelledTwice, TheLearnedFileWrittenLastIsReadAndSavedTheOtherStays) {
  TestDir dir(false);
  std::memcpy(prog_name, "KESTRIM", 8);
  init_window_table();
  std::string older = "KESTRIM", newer = "KESTRIM";
  older.resize(32775, '\x11');
  newer.resize(32775, '\x22');
  write_at(dir, "KESTRIM.m0", older, 1000);
  write_at(dir, "kestrim.M0", newer, 2000);
  memory_op(0, MEMORY_LOAD);
  EXPECT_EQ(bit_memory[0], 0x2222);
  bit_memory[0] = 0x3333;
  save_learned();
  const auto saved = dir.read("kestrim.M0");
  ASSERT_EQ(saved.size(), 32775u);
  EXPECT_EQ(saved[7], 0x33);
  const auto kept = dir.read("KESTRIM.m0");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), older);
  EXPECT_EQ(count_of(headless::stdout_text(), "FILE kestrim.M0 used"), 1)
      << headless::stdout_text();
}

// A learned or dictionary file that is a link to a file elsewhere: the link
// stays as it is, and the file it leads to gets the save, replaced as one
// step in its own directory.
struct Link {
  const char* name;
  // The link's text for a target at target_path, seen from the directory
  // the link lies in.
  std::string (*text)(const std::string& target_path, const std::string& link_dir);
  bool target_exists;
  // Through a second link in a subdirectory, whose text is the one above:
  // a relative one counts from that subdirectory.
  bool two_hops = false;
};

void PrintTo(const Link& link, std::ostream* out) { *out << link.name; }

class LinkedFiles : public ::testing::TestWithParam<Link> {};

TEST_P(LinkedFiles, AreSavedIntoTheFileTheyLeadTo) {
  const Link& kind = GetParam();
  TestDir elsewhere(false);
  TestDir run;
  std::memcpy(prog_name, "KESTRIM", 8);
  init_window_table();
  const char* const names[] = {"KESTRIM.m0", "KESTRIM.ch", "kestrim.ind"};
  for (const char* name : names) {
    const std::string target = elsewhere.file(std::string("real-") + name);
    if (kind.target_exists) {
      elsewhere.write(std::string("real-") + name, std::string("old"));
      // A second name for the old file: a save that wrote into it in place
      // would show there.
      ASSERT_EQ(::link(target.c_str(), elsewhere.file(std::string("was-") + name).c_str()), 0);
    }
    fs::remove(run.file(name));
    if (kind.two_hops) {
      fs::create_directories(run.file("hop"));
      const std::string hop = std::string("hop/") + name;
      ASSERT_EQ(symlink(kind.text(target, run.file("hop")).c_str(), run.file(hop).c_str()), 0);
      ASSERT_EQ(symlink(hop.c_str(), run.file(name).c_str()), 0);
    } else {
      ASSERT_EQ(symlink(kind.text(target, run.path).c_str(), run.file(name).c_str()), 0);
    }
  }
  const std::vector<std::string> links_before = names_in(run.path);
  for (auto& word : bit_memory) word = 0x4444;
  std::memset(char_table, 'L', sizeof char_table);
  load_dictionary_index();
  look_up("OWL");
  dict_store("hoots");
  save_learned();

  EXPECT_EQ(names_in(run.path), links_before) << "no temporary file and no new file here";
  for (const char* name : names) {
    EXPECT_TRUE(fs::is_symlink(run.file(name))) << name << " is still a link";
    const auto bytes = elsewhere.read(std::string("real-") + name);
    if (std::string(name) == "kestrim.ind") {
      // The index is written over its old bytes, as it always is.
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "OWL   ");
    } else {
      ASSERT_GE(bytes.size(), 8u) << name;
      EXPECT_EQ(bytes.size(), std::string(name) == "KESTRIM.m0" ? 32775u : 266u);
      EXPECT_EQ(bytes[7], std::string(name) == "KESTRIM.m0" ? 0x44 : 'L');
      if (kind.target_exists) {
        const auto was = elsewhere.read(std::string("was-") + name);
        EXPECT_EQ(std::string(was.begin(), was.end()), "old") << name << " replaced as one step";
      }
    }
  }
  std::vector<std::string> expected;
  for (const char* name : names) {
    expected.push_back(std::string("real-") + name);
    if (kind.target_exists) expected.push_back(std::string("was-") + name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(elsewhere.path), expected) << "no temporary file there either";
}

std::string absolute_text(const std::string& target, const std::string&) { return target; }

std::string relative_text(const std::string& target, const std::string& link_dir) {
  return fs::relative(target, link_dir).string();
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, LinkedFiles,
    ::testing::Values(Link{"Absolute", absolute_text, true}, Link{"Relative", relative_text, true},
                      Link{"ToAFileNotMadeYet", absolute_text, false},
                      Link{"RelativeFromASubdirectory", relative_text, true, true},
                      Link{"ToAFileNotMadeYetFromASubdirectory", relative_text, false, true}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace

namespace {

// Links under the data files' names in a directory of some user's: a link of
// the user's own or of root's is followed; a link of the directory's owner
// only to a file of that owner's, or, for reading and for anyone but root,
// to one of root's. Any other leaves the file it leads to untouched, read or
// saved, the link stays as it is, and one line on standard error says whose
// link it is and whose file.
constexpr unsigned kPlanter = 4242;  // neither the user running nor nobody
constexpr unsigned kThird = 4343;

struct PlantedLink {
  const char* name;
  unsigned runner;  // who runs KESTRIM: nobody or root
  unsigned link_owner;
  unsigned directory_owner;
  unsigned target_owner;  // the files the links lead to
  mode_t target_mode;
  bool read;
  bool saved;
  const char* said;  // part of the line on standard error for each file refused
};

void PrintTo(const PlantedLink& link, std::ostream* out) { *out << link.name; }

class PlantedLinks : public ::testing::TestWithParam<PlantedLink> {};

std::string text_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_P(PlantedLinks, AreFollowedByTheRuleOnWhoseLinkLeadsToWhoseFile) {
  const PlantedLink& kind = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make links and files of other users";
  TestDir victim(false);
  TestDir shared(false);
  const char* const names[] = {"KESTRIM.m0", "KESTRIM.ch", "kestrim.ind", "kestrim.dat"};
  victim.write("real-KESTRIM.m0", earlier_memory_file());
  victim.write("real-KESTRIM.ch", earlier_table_file());
  victim.write("real-kestrim.ind", std::string("DOG   "));
  victim.write("real-kestrim.dat", record("hound"));
  give_to_nobody(victim.path);
  for (const char* name : names) {
    const std::string target = victim.file(std::string("real-") + name);
    ASSERT_EQ(chown(target.c_str(), kind.target_owner, kind.target_owner), 0);
    ASSERT_EQ(chmod(target.c_str(), kind.target_mode), 0);
  }
  ASSERT_EQ(chown(shared.path.c_str(), kind.directory_owner, kind.directory_owner), 0);
  ASSERT_EQ(chmod(shared.path.c_str(), 01777), 0);
  for (const char* name : names) {
    ASSERT_EQ(symlink(victim.file(std::string("real-") + name).c_str(), shared.file(name).c_str()),
              0);
    ASSERT_EQ(lchown(shared.file(name).c_str(), kind.link_owner, kind.link_owner), 0);
  }
  if (const std::string why = unreachable_for(kind.runner, {shared.path, victim.path});
      !why.empty())
    GTEST_SKIP() << why;
  std::vector<std::vector<unsigned char>> before;
  for (const char* name : names) before.push_back(victim.read(std::string("real-") + name));
  const std::string errors = victim.file("errors");

  // The user runs KESTRIM in the shared directory: loads, looks a word up,
  // stores one and saves.
  const int code = as_user(kind.runner, [&] {
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || dup2(fd, 2) != 2) return 99;
    std::memcpy(prog_name, "KESTRIM", 8);
    init_window_table();
    std::memset(bit_memory, 0xEE, sizeof bit_memory);
    std::memset(char_table, 0xEE, sizeof char_table);
    memory_op(0, MEMORY_LOAD);
    load_dictionary();
    // Which of the files were read through their links.
    const int read_through = (bit_memory[0] != 0xEEEE) | (char_table[0] != 0xEE) << 1 |
                             (dict_count == 1) << 2 | (look_up("DOG") == "hound") << 3;
    for (auto& word : bit_memory) word = 0x4444;
    std::memset(char_table, 'L', sizeof char_table);
    look_up("OWL");
    dict_store("hoots");
    save_learned();
    const std::string out = headless::stdout_text();
    int refused = 0;
    for (const char* name : names)
      if (out.find(std::string("FILE ") + name + " not found\n") != std::string::npos) ++refused;
    if (read_through != (kind.read ? 15 : 0)) return 20 + read_through;
    return refused;
  });
  for (const char* name : names) {
    EXPECT_TRUE(fs::is_symlink(shared.file(name))) << name;
    EXPECT_EQ(fs::read_symlink(shared.file(name)), victim.file(std::string("real-") + name));
    struct stat st;
    ASSERT_EQ(stat(victim.file(std::string("real-") + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kind.target_owner) << name << " is still its owner's";
  }
  if (kind.saved) {
    EXPECT_EQ(code, 0) << "every file read and saved through its link";
    EXPECT_EQ(
        victim.read("real-kestrim.ind"),
        (std::vector<unsigned char>{'D', 'O', 'G', ' ', ' ', ' ', 'O', 'W', 'L', ' ', ' ', ' '}));
    EXPECT_NE(victim.read("real-KESTRIM.ch"), before[1]);
  } else {
    // The learned files at the save, the records when the word is stored;
    // the index is not written while its records cannot be.
    EXPECT_EQ(code, 3) << "the files said as files that cannot be used (20 and up: read)";
    for (size_t i = 0; i < std::size(names); ++i)
      EXPECT_EQ(victim.read(std::string("real-") + names[i]), before[i]) << names[i];
  }
  const std::string said = text_of(errors);
  if (kind.said) {
    for (const char* name : {"KESTRIM.m0", "KESTRIM.ch", "kestrim.dat"}) {
      const std::string line = std::string("kestrim: ") + name + " ";
      EXPECT_EQ(count_of(said, line), 1) << name << " named once:\n" << said;
      const size_t at = said.find(line);
      if (at != std::string::npos) {
        EXPECT_NE(said.substr(at, said.find('\n', at) - at).find(kind.said), std::string::npos)
            << said;
      }
    }
  } else {
    EXPECT_EQ(said, "");
  }
  EXPECT_EQ(names_in(shared.path),
            (std::vector<std::string>{"KESTRIM.ch", "KESTRIM.m0", "kestrim.dat", "kestrim.ind"}));
}

INSTANTIATE_TEST_SUITE_P(
    EveryOwner, PlantedLinks,
    ::testing::Values(
        PlantedLink{"ByAnotherUser", kNobody, kPlanter, 0, kNobody, 0666, false, false,
                    "is a link of uid 4242, neither yours nor the owner's of the directory"},
        PlantedLink{"ByAnotherUserToTheirOwnFile", kNobody, kPlanter, 0, kPlanter, 0666, false,
                    false, "is a link of uid 4242, neither yours"},
        PlantedLink{"ByTheUserRunning", kNobody, kNobody, 0, kNobody, 0666, true, true, nullptr},
        // Root's links to installed files, in the user's own directory:
        // followed, and the files' modes keep them from being saved.
        PlantedLink{"ByRootToItsOwnFile", kNobody, 0, kNobody, 0, 0644, true, false,
                    ", a file of another user (root)"},
        PlantedLink{"ByTheDirectorysOwnerToTheirOwnFile", kNobody, kPlanter, kPlanter, kPlanter,
                    0666, true, true, nullptr},
        // A team directory's owner cannot make a member's save replace the
        // member's own files, nor a third user's that anyone may write.
        PlantedLink{"ByTheDirectorysOwnerToTheUsersOwnFile", kNobody, kPlanter, kPlanter, kNobody,
                    0666, false, false, ", a file of yours"},
        PlantedLink{"ByTheDirectorysOwnerToAThirdUsersFile", kNobody, kPlanter, kPlanter, kThird,
                    0666, false, false, ", a file of uid 4343"},
        // A shared file of root's (a help file): read, never written, even
        // where its mode would let anyone.
        PlantedLink{"ByTheDirectorysOwnerToRootsFile", kNobody, kPlanter, kPlanter, 0, 0666, true,
                    false, ", a file of root, followed only for reading"},
        PlantedLink{"ByTheDirectorysOwnerToTheirOwnFileForRoot", 0, kPlanter, kPlanter, kPlanter,
                    0666, true, true, nullptr},
        // No one steers root into a file of its own (a system file) or of a
        // third user's.
        PlantedLink{"ByTheDirectorysOwnerToRootsFileForRoot", 0, kPlanter, kPlanter, 0, 0666, false,
                    false, ", a file of yours"},
        PlantedLink{"ByTheDirectorysOwnerToAThirdUsersFileForRoot", 0, kPlanter, kPlanter, kNobody,
                    0666, false, false, ", a file of nobody"},
        PlantedLink{"ByAnotherUserForRoot", 0, kPlanter, kNobody, kPlanter, 0666, false, false,
                    "is a link of uid 4242, neither yours"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The setups people really use start and work: root's links to the installed
// files in a user's own run directory, and a team directory whose owner
// links the help file to root's shared one.
struct RunSetup {
  const char* name;
  unsigned directory_owner;
  unsigned link_owner;
};

void PrintTo(const RunSetup& setup, std::ostream* out) { *out << setup.name; }

class SharedSetups : public ::testing::TestWithParam<RunSetup> {};

TEST_P(SharedSetups, StartAndSave) {
  const RunSetup& setup = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make links of other users";
  const SharedCopies installed(
      {data_dir() + "/chip.map", data_dir() + "/help.hlp", data_dir() + "/kestrim.ind"});
  TestDir run(false);
  fs::copy_file(fs::path(data_dir()) / "kestrim.dat", run.file("kestrim.dat"));
  fs::copy_file(fs::path(data_dir()) / "kestrim.ind", run.file("kestrim.ind"));
  for (const char* name : {"chip.map", "help.hlp"}) {
    ASSERT_EQ(symlink(installed.file(name).c_str(), run.file(name).c_str()), 0);
    ASSERT_EQ(lchown(run.file(name).c_str(), setup.link_owner, setup.link_owner), 0);
  }
  for (const std::string& name : names_in(run.path)) {
    lchown(run.file(name).c_str(), setup.directory_owner, setup.directory_owner);
    if (!fs::is_symlink(run.file(name))) chmod(run.file(name).c_str(), 0666);
  }
  ASSERT_EQ(chown(run.path.c_str(), setup.directory_owner, setup.directory_owner), 0);
  ASSERT_EQ(chmod(run.path.c_str(), 0777), 0);
  if (const std::string why = unreachable_for(kNobody, {run.path, installed.file("help.hlp")});
      !why.empty())
    GTEST_SKIP() << why;
  const std::string errors = installed.path() + "-errors";
  const int code = as_user(kNobody, [&] {
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || dup2(fd, 2) != 2) return 99;
    script_every_command();
    return run_program();
  });
  const std::string said = text_of(errors);
  std::remove(errors.c_str());
  EXPECT_EQ(code, 1) << "a normal end";
  EXPECT_EQ(said, "") << "no link refused";
  struct stat st;
  ASSERT_EQ(lstat(run.file("KESTRIM.m0").c_str(), &st), 0) << "the save made the memory file";
  EXPECT_EQ(st.st_uid, kNobody);
  for (const char* name : {"chip.map", "help.hlp"}) {
    EXPECT_TRUE(fs::is_symlink(run.file(name))) << name;
    EXPECT_EQ(text_of(installed.file(name)), text_of(data_dir() + "/" + name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOwner, SharedSetups,
                         ::testing::Values(RunSetup{"RootsLinksInTheUsersOwnDirectory", kNobody, 0},
                                           RunSetup{"TheTeamDirectoryOwnersLinksToRootsFiles",
                                                    kPlanter, kPlanter}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
