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
#include <string>
#include <vector>

#include "commands/commands.h"
#include "common/settings.h"
#include "dict/dictionary.h"
#include "engine/bit_memory.h"
#include "engine/conversation.h"
#include "faults/faults_support.h"
#include "platform/backend/headless/headless.h"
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
  // The link's text for a target at target_path, seen from the run directory.
  std::string (*text)(const std::string& target_path, const TestDir& run);
  bool target_exists;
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
    ASSERT_EQ(symlink(kind.text(target, run).c_str(), run.file(name).c_str()), 0);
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

std::string absolute_text(const std::string& target, const TestDir&) { return target; }

std::string relative_text(const std::string& target, const TestDir& run) {
  return fs::relative(target, run.path).string();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, LinkedFiles,
                         ::testing::Values(Link{"Absolute", absolute_text, true},
                                           Link{"Relative", relative_text, true},
                                           Link{"ToAFileNotMadeYet", absolute_text, false}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace

namespace {

// Links under the data files' names in a shared directory (world-writable,
// sticky): only a link of the user's own, or one of the directory's owner
// that leads to a file of that owner's, is followed. Any other leaves the
// file it leads to untouched, read or saved, and the link stays as it is.
constexpr unsigned kPlanter = 4242;  // neither the user running nor nobody

struct PlantedLink {
  const char* name;
  unsigned link_owner;
  unsigned directory_owner;
  unsigned target_owner;  // the files the links lead to, writable by all
  bool followed;
};

void PrintTo(const PlantedLink& link, std::ostream* out) { *out << link.name; }

class PlantedLinks : public ::testing::TestWithParam<PlantedLink> {};

TEST_P(PlantedLinks, AreFollowedOnlyWhenTheUserOrTheDirectorysOwnerMadeThem) {
  const PlantedLink& kind = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make links of other users";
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
    ASSERT_EQ(chmod(target.c_str(), 0666), 0);
  }
  ASSERT_EQ(chown(shared.path.c_str(), kind.directory_owner, kind.directory_owner), 0);
  ASSERT_EQ(chmod(shared.path.c_str(), 01777), 0);
  for (const char* name : names) {
    ASSERT_EQ(symlink(victim.file(std::string("real-") + name).c_str(), shared.file(name).c_str()),
              0);
    ASSERT_EQ(lchown(shared.file(name).c_str(), kind.link_owner, kind.link_owner), 0);
  }
  std::vector<std::vector<unsigned char>> before;
  for (const char* name : names) before.push_back(victim.read(std::string("real-") + name));

  // Nobody, the victim, runs KESTRIM in the shared directory: loads, looks
  // a word up, stores one and saves.
  const int code = in_child(
      [&] {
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
          if (out.find(std::string("FILE ") + name + " not found\n") != std::string::npos)
            ++refused;
        if (read_through != (kind.followed ? 15 : 0)) return 20 + read_through;
        return refused;
      },
      true);
  for (const char* name : names) {
    EXPECT_TRUE(fs::is_symlink(shared.file(name))) << name;
    EXPECT_EQ(fs::read_symlink(shared.file(name)), victim.file(std::string("real-") + name));
  }
  if (kind.followed) {
    EXPECT_EQ(code, 0) << "every file read and saved through its link";
    EXPECT_EQ(
        victim.read("real-kestrim.ind"),
        (std::vector<unsigned char>{'D', 'O', 'G', ' ', ' ', ' ', 'O', 'W', 'L', ' ', ' ', ' '}));
    EXPECT_NE(victim.read("real-KESTRIM.ch"), before[1]);
  } else {
    // The learned files at the load and the save, the records when the word
    // is stored; the index is not written while its records cannot be.
    EXPECT_EQ(code, 3) << "the files said as files that cannot be used (20 and up: read)";
    for (size_t i = 0; i < std::size(names); ++i)
      EXPECT_EQ(victim.read(std::string("real-") + names[i]), before[i]) << names[i];
  }
  EXPECT_EQ(names_in(shared.path),
            (std::vector<std::string>{"KESTRIM.ch", "KESTRIM.m0", "kestrim.dat", "kestrim.ind"}));
}

INSTANTIATE_TEST_SUITE_P(
    EveryOwner, PlantedLinks,
    ::testing::Values(
        PlantedLink{"ByAnotherUser", kPlanter, 0, kNobody, false},
        PlantedLink{"ByAnotherUserToTheirOwnFile", kPlanter, 0, kPlanter, false},
        PlantedLink{"ByTheUserRunning", kNobody, 0, kNobody, true},
        PlantedLink{"ByTheDirectorysOwnerToTheirOwnFile", kPlanter, kPlanter, kPlanter, true},
        PlantedLink{"ByTheDirectorysOwnerToTheUsersOwnFile", kPlanter, kPlanter, kNobody, true},
        // The directory's owner steering the user into a third user's file
        // (the superuser's, say) that anyone may write.
        PlantedLink{"ByTheDirectorysOwnerToAThirdUsersFile", kPlanter, kPlanter, 0, false}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace

namespace {

// The superuser in a directory of another user's, whose link leads to a
// file of the superuser's own (a system file, say): the link is the
// directory owner's, but it is not followed, and the file stays as it was.
TEST(PlantedLinks, NeverSteerTheSuperuserIntoAFileOfItsOwn) {
  if (geteuid() != 0) GTEST_SKIP() << "for the superuser";
  TestDir system(false);
  system.write("passwd", std::string("root:x:0:0"));
  TestDir theirs(false);
  ASSERT_EQ(chown(theirs.path.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(symlink(system.file("passwd").c_str(), theirs.file("KESTRIM.ch").c_str()), 0);
  ASSERT_EQ(lchown(theirs.file("KESTRIM.ch").c_str(), kNobody, kNobody), 0);
  const int code = in_child(
      [] {
        std::memcpy(prog_name, "KESTRIM", 8);
        init_window_table();
        std::memset(char_table, 'L', sizeof char_table);
        save_learned();
        return headless::stdout_text().find("FILE KESTRIM.ch not found\n") != std::string::npos ? 0
                                                                                                : 1;
      },
      false);
  EXPECT_EQ(code, 0) << "said as a file that cannot be written";
  EXPECT_EQ(system.read("passwd"),
            (std::vector<unsigned char>{'r', 'o', 'o', 't', ':', 'x', ':', '0', ':', '0'}));
  EXPECT_TRUE(fs::is_symlink(theirs.file("KESTRIM.ch")));
}

}  // namespace
