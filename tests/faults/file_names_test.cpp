// Names that stand for more than one file: the same name in several cases
// (files brought over from DOS beside the ones a first start made), and
// symbolic links to files elsewhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "commands/commands.h"
#include "common/settings.h"
#include "dict/dictionary.h"
#include "engine/bit_memory.h"
#include "engine/conversation.h"
#include "faults/faults_support.h"
#include "platform/backend/headless/headless.h"
#include "platform/dos_files.h"
#include "platform/test_hooks.h"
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

// A link whose text runs through a directory that is itself a link: the
// directories on the way are taken a part at a time from there.
std::string through_linked_directory(const std::string& target, const std::string& link_dir) {
  const std::string way = link_dir + "/way";
  if (!fs::is_symlink(way)) fs::create_directory_symlink(fs::path(target).parent_path(), way);
  return "way/./" + fs::path(target).filename().string();
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, LinkedFiles,
    ::testing::Values(Link{"Absolute", absolute_text, true}, Link{"Relative", relative_text, true},
                      Link{"ToAFileNotMadeYet", absolute_text, false},
                      Link{"RelativeFromASubdirectory", relative_text, true, true},
                      Link{"ToAFileNotMadeYetFromASubdirectory", relative_text, false, true},
                      Link{"ThroughALinkedDirectory", through_linked_directory, true}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Links that lead nowhere a file can be: a chain longer than the system
// follows, a loop, a plain file or a missing directory on the way. Each is a
// file that cannot be opened or saved, at once and without a new file
// anywhere; a chain as long as the system follows still leads to its file.
struct LinkChain {
  const char* name;
  void (*make)(const TestDir& dir);
  bool leads_to_file;
};

void PrintTo(const LinkChain& chain, std::ostream* out) { *out << chain.name; }

// KESTRIM.ch and links chain-1 ... chain-(n-1), n links in all, to "table".
void chain_of(const TestDir& dir, int n) {
  dir.write("table", std::string("the table"));
  for (int i = n - 1; i >= 0; --i) {
    const std::string name = i == 0 ? "KESTRIM.ch" : "chain-" + std::to_string(i);
    const std::string next = i == n - 1 ? "table" : "chain-" + std::to_string(i + 1);
    ASSERT_EQ(symlink(next.c_str(), dir.file(name).c_str()), 0);
  }
}

class LinkChains : public ::testing::TestWithParam<LinkChain> {};

TEST_P(LinkChains, EndInTheirFileOrAtOnceInAFileThatCannotBeUsed) {
  const LinkChain& chain = GetParam();
  TestDir dir(false);
  chain.make(dir);
  const std::vector<std::string> before = names_in(dir.path);
  // The system's own look-up agrees on which chains lead to a file.
  EXPECT_EQ(access(dir.file("KESTRIM.ch").c_str(), R_OK) == 0, chain.leads_to_file);
  // In a child, so that a walk that never ends is told as such.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FILE* f = dos_fopen("KESTRIM.ch", "rb");
    const bool read = f != nullptr;
    if (f) std::fclose(f);
    FILE* appended = dos_fopen("KESTRIM.ch", "ab");
    if (appended) std::fclose(appended);
    const bool saved = dos_replace_file("KESTRIM.ch", "new table", 9);
    _exit((read ? 1 : 0) | (saved ? 2 : 0) | (appended ? 4 : 0));
  }
  int status = 0;
  pid_t ended = 0;
  for (int waited = 0; (ended = waitpid(child, &status, WNOHANG)) == 0 && waited < 6000; ++waited)
    usleep(10000);
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the walk never ended";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), chain.leads_to_file ? 7 : 0) << "1 read, 2 saved, 4 opened to add";
  EXPECT_EQ(names_in(dir.path), before) << "no file made, no link replaced";
  if (chain.leads_to_file) {
    const auto table = dir.read("table");
    EXPECT_EQ(std::string(table.begin(), table.end()), "new table");
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, LinkChains,
    ::testing::Values(
        LinkChain{"AsLongAsTheSystemFollows", [](const TestDir& d) { chain_of(d, 40); }, true},
        LinkChain{"OneLinkLonger", [](const TestDir& d) { chain_of(d, 41); }, false},
        LinkChain{"ToItself",
                  [](const TestDir& d) {
                    ASSERT_EQ(symlink("KESTRIM.ch", d.file("KESTRIM.ch").c_str()), 0);
                  },
                  false},
        LinkChain{"InALoop",
                  [](const TestDir& d) {
                    ASSERT_EQ(symlink("other", d.file("KESTRIM.ch").c_str()), 0);
                    ASSERT_EQ(symlink("sub/../KESTRIM.ch", d.file("other").c_str()), 0);
                    fs::create_directory(d.file("sub"));
                  },
                  false},
        LinkChain{"ThroughAPlainFile",
                  [](const TestDir& d) {
                    d.write("plain", std::string("not a directory"));
                    ASSERT_EQ(symlink("plain/table", d.file("KESTRIM.ch").c_str()), 0);
                  },
                  false},
        LinkChain{"IntoADirectoryNotThere",
                  [](const TestDir& d) {
                    ASSERT_EQ(symlink("missing/table", d.file("KESTRIM.ch").c_str()), 0);
                  },
                  false}),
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

// Links further on than the data file's own name: a link of a
// subdirectory's owner inside it, and a link of a directory's owner that
// leads to another owner's link. Each is held to the rule as a link at the
// name itself would be, whether the directories on the way are opened in one
// call or a part at a time.
struct OnTheWay {
  const char* name;
  // The run directory and its KESTRIM.ch made in run, the files it leads to
  // in there, a directory of the test's.
  void (*make)(const std::string& run, const std::string& there);
  bool followed;
  const char* said;  // with {there} for the directory there
};

void PrintTo(const OnTheWay& way, std::ostream* out) { *out << way.name; }

void owned(const std::string& path, unsigned uid, mode_t mode) {
  ASSERT_EQ(lchown(path.c_str(), uid, uid), 0) << path;
  if (!fs::is_symlink(path)) {
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  }
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The user's own link to sub/inner/victim, where sub is a directory of
// kPlanter's and inner kPlanter's link to there; the victim is of owner's.
void through_a_subdirectory_to(const std::string& run, const std::string& there, unsigned owner) {
  owned(run, kNobody, 0755);
  fs::create_directory(run + "/sub");
  owned(run + "/sub", kPlanter, 0777);
  ASSERT_EQ(symlink(there.c_str(), (run + "/sub/inner").c_str()), 0);
  owned(run + "/sub/inner", kPlanter, 0);
  ASSERT_EQ(symlink("sub/inner/victim", (run + "/KESTRIM.ch").c_str()), 0);
  owned(run + "/KESTRIM.ch", kNobody, 0);
  owned(there, owner, 0777);
  write_text(there + "/victim", "the victim's own bytes");
  owned(there + "/victim", owner, 0666);
}

class LinksOnTheWay : public ::testing::TestWithParam<std::tuple<OnTheWay, bool>> {};

TEST_P(LinksOnTheWay, AreHeldToTheRuleOnWhoseLinkLeadsToWhoseFile) {
  const auto& [way, one_part_at_a_time] = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make links of other users";
  TestDir test(false);
  const std::string run = test.file("run"), there = test.file("there");
  fs::create_directory(run);
  fs::create_directory(there);
  ASSERT_EQ(chmod(test.path.c_str(), 0755), 0);
  way.make(run, there);
  if (const std::string why = unreachable_for(kNobody, {run, there}); !why.empty())
    GTEST_SKIP() << why;
  const std::vector<std::string> there_before = names_in(there);
  const std::string errors = test.file("errors");
  write_text(errors, "");
  ASSERT_EQ(chmod(errors.c_str(), 0666), 0);
  const int code = as_user(kNobody, [&] {
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || dup2(fd, 2) != 2 || chdir(run.c_str()) != 0) return 99;
    // As the program does: the names are looked up in the directory locked.
    if (dos_lock_directory(run.c_str()) != DirectoryLock::TAKEN) return 98;
    dos_files_walk_one_part_at_a_time(one_part_at_a_time);
    FILE* f = dos_fopen("KESTRIM.ch", "rb");
    std::string read;
    char buf[64];
    for (size_t n; f && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) read.append(buf, n);
    if (f) std::fclose(f);
    FILE* appended = dos_fopen("KESTRIM.ch", "ab");
    if (appended) std::fclose(appended);
    const bool saved = dos_replace_file("KESTRIM.ch", "the new table", 13);
    return (read == "the victim's own bytes" ? 1 : 0) | (saved ? 2 : 0) | (appended ? 4 : 0) |
           (f && !(read == "the victim's own bytes") ? 8 : 0);
  });
  const std::string said = text_of(errors);
  EXPECT_EQ(code, way.followed ? 7 : 0) << "1 read, 2 saved, 4 opened to add:\n" << said;
  EXPECT_EQ(names_in(there), there_before) << "no file made there";
  struct stat st;
  if (lstat((there + "/victim").c_str(), &st) == 0) {
    EXPECT_NE(st.st_uid, kNobody) << "the victim is still its owner's";
    const std::string bytes = text_of(there + "/victim");
    EXPECT_EQ(bytes, way.followed ? "the new table" : "the victim's own bytes");
  }
  if (way.said) {
    std::string line = std::string("kestrim: KESTRIM.ch ") + way.said + "; it is left alone\n";
    const size_t at = line.find("{there}");
    if (at != std::string::npos) line.replace(at, 7, there);
    EXPECT_EQ(said, line);
  } else {
    EXPECT_EQ(said, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, LinksOnTheWay,
    ::testing::Combine(
        ::testing::Values(
            OnTheWay{"ASubdirectoryOwnersLinkToTheirOwnFile",
                     [](const std::string& run, const std::string& there) {
                       through_a_subdirectory_to(run, there, kPlanter);
                     },
                     true, nullptr},
            OnTheWay{"ASubdirectoryOwnersLinkToAThirdUsersFile",
                     [](const std::string& run, const std::string& there) {
                       through_a_subdirectory_to(run, there, kThird);
                     },
                     false,
                     "is a link of uid 4242 (the directory's owner) to {there}/victim, a file of "
                     "uid 4343"},
            // kPlanter's team directory, whose link leads to kThird's link to
            // a file of kThird's own.
            OnTheWay{
                "LinksOfTwoDirectoryOwnersInARow",
                [](const std::string& run, const std::string& there) {
                  owned(run, kPlanter, 0777);
                  ASSERT_EQ(symlink((there + "/KESTRIM.ch").c_str(), (run + "/KESTRIM.ch").c_str()),
                            0);
                  owned(run + "/KESTRIM.ch", kPlanter, 0);
                  owned(there, kThird, 0777);
                  ASSERT_EQ(symlink("victim", (there + "/KESTRIM.ch").c_str()), 0);
                  owned(there + "/KESTRIM.ch", kThird, 0);
                  write_text(there + "/victim", "the victim's own bytes");
                  owned(there + "/victim", kThird, 0666);
                },
                false,
                "is a link of uid 4343, neither yours nor the owner's of the directory it is in"},
            // A link of the directory's owner to a file not there: made, it
            // would be the user's.
            OnTheWay{
                "TheDirectoryOwnersLinkToAFileNotThere",
                [](const std::string& run, const std::string& there) {
                  owned(run, kPlanter, 0777);
                  ASSERT_EQ(symlink((there + "/victim").c_str(), (run + "/KESTRIM.ch").c_str()), 0);
                  owned(run + "/KESTRIM.ch", kPlanter, 0);
                  owned(there, kPlanter, 0777);
                },
                false,
                "is a link of uid 4242 (the directory's owner) to {there}/victim, which is not "
                "there and would be yours"}),
        ::testing::Bool()),
    [](const auto& case_info) {
      return std::string(std::get<0>(case_info.param).name) +
             (std::get<1>(case_info.param) ? "APartAtATime" : "");
    });

}  // namespace
