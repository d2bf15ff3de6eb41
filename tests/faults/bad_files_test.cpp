// The whole program with one bad file in its directory: a picture, help file,
// dictionary or learned file that is cut short, too long, full of random
// bytes, claims huge sizes, is empty or is a directory. The program runs every
// command (help, LOOK, SAVE, EXIT) and ends normally with code 1; only a
// missing picture stops it, with code 4.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/key_codes.h"
#include "faults/faults_support.h"
#include "platform/backend/headless/headless.h"
#include "platform/speaker.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// A FIFO nobody writes to: opening it to read waits for ever.
void make_fifo(const TestDir& dir, const char* name) {
  fs::remove(dir.file(name));
  ASSERT_EQ(mkfifo(dir.file(name).c_str(), 0644), 0) << name;
}

// A file of that size whose bytes are all zero past what it held, without
// taking the room on the disk.
void grow_sparse(const TestDir& dir, const char* name, off_t size) {
  ASSERT_EQ(truncate(dir.file(name).c_str(), size), 0) << name;
}

void make_directory(const TestDir& dir, const char* name) {
  fs::remove(dir.file(name));
  fs::create_directory(dir.file(name));
  // Not empty, so that nothing can remove it in passing.
  fs::create_directory(dir.file(name) + "/inside");
}

std::string topic(const std::string& name, int lines, const std::string& line) {
  std::string text = "@" + name + "\r\n";
  for (int i = 0; i < lines; ++i) text += line + "\r\n";
  return text;
}

struct BadFile {
  const char* name;
  void (*spoil)(const TestDir&);
  int exit_code = 1;
  // What must still be there afterwards, beyond a normal end.
  void (*check)(const TestDir&) = nullptr;
};

void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

const std::string kRandomIndex = random_bytes(1000, 7);

std::string text_of(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

const BadFile kBadFiles[] = {
    // All files good: the run reaches every command.
    {"NoneBad", [](const TestDir&) {}, 1,
     [](const TestDir& d) {
       EXPECT_EQ(text_of(d.read("kestrim.ind")), "CAT   ");
       EXPECT_EQ(text_of(d.read("kestrim.dat")), "a pet" + std::string(68, ' '));
       // The main page was there: nothing was appended.
       EXPECT_EQ(fs::file_size(d.file("help.hlp")), fs::file_size(data_dir() + "/help.hlp"));
       EXPECT_EQ(d.read("KESTRIM.m0").size(), 32775u);
     }},
    // chip.map
    {"PictureMissing", [](const TestDir& d) { fs::remove(d.file("chip.map")); }, 4},
    {"PictureEmpty", [](const TestDir& d) { d.write("chip.map", std::string()); }},
    {"PictureCutInHalf",
     [](const TestDir& d) {
       auto bytes = d.read("chip.map");
       bytes.resize(bytes.size() / 2);
       d.write("chip.map", bytes);
     }},
    {"PictureClaimingTheLargestBlock",
     [](const TestDir& d) {
       auto bytes = d.read("chip.map");
       std::fill(bytes.begin(), bytes.begin() + 4, 0xFF);
       d.write("chip.map", bytes);
     }},
    {"PictureOfRandomBytes", [](const TestDir& d) { d.write("chip.map", random_bytes(12566, 1)); }},
    {"PictureOfAMegabyte", [](const TestDir& d) { d.write("chip.map", random_bytes(1 << 20, 2)); }},
    // Only a plain file is a picture: anything else under its name is as missing.
    {"PictureADirectory", [](const TestDir& d) { make_directory(d, "chip.map"); }, 4},
    {"PictureAFifo", [](const TestDir& d) { make_fifo(d, "chip.map"); }, 4},
    // help.hlp
    {"HelpMissing", [](const TestDir& d) { fs::remove(d.file("help.hlp")); }},
    {"HelpEmpty", [](const TestDir& d) { d.write("help.hlp", std::string()); }},
    {"HelpOfRandomBytes",
     [](const TestDir& d) {
       std::string bytes = random_bytes(40000, 3);
       for (size_t i = 0; i < bytes.size(); i += 97) bytes[i] = '@';
       for (size_t i = 50; i < bytes.size(); i += 41) bytes[i] = '\r';
       d.write("help.hlp", bytes);
     }},
    {"HelpADirectory", [](const TestDir& d) { make_directory(d, "help.hlp"); }},
    {"HelpAFifo", [](const TestDir& d) { make_fifo(d, "help.hlp"); }},
    {"HelpEndlessZeros",
     [](const TestDir& d) {
       fs::remove(d.file("help.hlp"));
       fs::create_symlink("/dev/zero", d.file("help.hlp"));
     }},
    // Offsets past 2 GiB: the pages at the start are still found, and
    // nothing is appended to the file.
    {"HelpBeyondTwoGigabytes",
     [](const TestDir& d) {
       grow_sparse(d, "help.hlp", off_t(3) << 30);
       const std::string far_marker = "@CZ\r\n";
       std::FILE* f = std::fopen(d.file("help.hlp").c_str(), "r+b");
       ASSERT_NE(f, nullptr);
       ASSERT_EQ(fseeko(f, (off_t(5) << 29), SEEK_SET), 0);
       std::fwrite(far_marker.data(), 1, far_marker.size(), f);
       std::fclose(f);
     },
     1, [](const TestDir& d) { EXPECT_EQ(fs::file_size(d.file("help.hlp")), uintmax_t(3) << 30); }},
    {"HelpOfMarkersOnly", [](const TestDir& d) { d.write("help.hlp", std::string(5000, '@')); }},
    {"HelpTopicLongerThanAChunk",
     [](const TestDir& d) { d.write("help.hlp", "@C\r\n" + std::string(40000, 'x')); }},
    {"HelpLinesOfFiveHundredBytes",
     [](const TestDir& d) { d.write("help.hlp", topic("C", 17, std::string(500, '\xF7'))); }},
    {"HelpNameWithoutALineEnd", [](const TestDir& d) { d.write("help.hlp", std::string("@C")); }},
    {"HelpTopicOfTwoLines", [](const TestDir& d) { d.write("help.hlp", topic("C", 2, "short")); }},
    {"HelpNameOfThreeHundredBytes",
     [](const TestDir& d) { d.write("help.hlp", topic(std::string(300, 'C'), 17, "text")); }},
    {"HelpOfCodesOnly",
     [](const TestDir& d) {
       std::string line;
       for (int c = 0xF5; c <= 0xFF; ++c) line += std::string(9, static_cast<char>(c));
       d.write("help.hlp", topic("C", 17, line) + topic("CA", 17, line));
     }},
    // kestrim.ind and kestrim.dat
    {"IndexOfRandomBytes", [](const TestDir& d) { d.write("kestrim.ind", kRandomIndex); }, 1,
     [](const TestDir& d) {
       // The whole keys are kept, and the new word follows them.
       const auto index = d.read("kestrim.ind");
       ASSERT_EQ(index.size(), 1002u);
       EXPECT_EQ(text_of(index).substr(0, 996), kRandomIndex.substr(0, 996));
       EXPECT_EQ(text_of(index).substr(996), "CAT   ");
     }},
    {"IndexOfPartKeys", [](const TestDir& d) { d.write("kestrim.ind", std::string("CAT   DO")); }},
    {"IndexOverItsLimit", [](const TestDir& d) { d.write("kestrim.ind", random_bytes(40002, 4)); }},
    {"IndexADirectory", [](const TestDir& d) { make_directory(d, "kestrim.ind"); }},
    {"IndexMissing", [](const TestDir& d) { fs::remove(d.file("kestrim.ind")); }},
    {"IndexAFifo", [](const TestDir& d) { make_fifo(d, "kestrim.ind"); }},
    // Read up to a bound far above any dictionary; the rest of the file
    // stays, and so full a dictionary takes no new word.
    {"IndexOfATerabyte",
     [](const TestDir& d) {
       d.write("kestrim.ind", std::string("DOG   "));
       grow_sparse(d, "kestrim.ind", off_t(1) << 40);
     },
     1,
     [](const TestDir& d) {
       EXPECT_NE(headless::stdout_text().find(
                     "FILE kestrim.ind: only the first 1048576 words are read; the rest is left "
                     "as it is\n"),
                 std::string::npos)
           << headless::stdout_text();
       EXPECT_NE(headless::stdout_text().find("no new word is stored\n"), std::string::npos)
           << headless::stdout_text();
       EXPECT_EQ(fs::file_size(d.file("kestrim.ind")), uintmax_t(1) << 40);
       std::FILE* f = std::fopen(d.file("kestrim.ind").c_str(), "rb");
       ASSERT_NE(f, nullptr);
       char head[7] = {}, word[7] = {};
       std::fread(head, 1, 6, f);
       // The first key beyond the bound is as it was.
       fseeko(f, off_t(6) << 20, SEEK_SET);
       std::fread(word, 1, 6, f);
       std::fclose(f);
       EXPECT_STREQ(head, "DOG   ");
       EXPECT_EQ(std::string(word, 6), std::string(6, '\0'));
     }},
    {"RecordsADirectory", [](const TestDir& d) { make_directory(d, "kestrim.dat"); }},
    {"RecordsMissing", [](const TestDir& d) { fs::remove(d.file("kestrim.dat")); }},
    {"RecordsAFifo", [](const TestDir& d) { make_fifo(d, "kestrim.dat"); }},
    {"RecordsCutShort",
     [](const TestDir& d) {
       d.write("kestrim.ind", std::string("DOG   CAT   "));
       d.write("kestrim.dat", std::string("barks"));
     }},
    {"RecordsOfRandomBytes",
     [](const TestDir& d) {
       d.write("kestrim.ind", std::string("CAT   "));
       d.write("kestrim.dat", random_bytes(5000, 5));
     }},
    // KESTRIM.m0 and KESTRIM.ch
    {"MemoryADirectory", [](const TestDir& d) { make_directory(d, "KESTRIM.m0"); }},
    {"MemoryAFifo", [](const TestDir& d) { make_fifo(d, "KESTRIM.m0"); }, 1,
     [](const TestDir& d) {
       EXPECT_EQ(fs::status(d.file("KESTRIM.m0")).type(), fs::file_type::fifo)
           << "the save leaves what is under the name alone";
     }},
    {"MemoryCutShort", [](const TestDir& d) { d.write("KESTRIM.m0", random_bytes(101, 6)); }},
    {"MemoryOfAMegabyte",
     [](const TestDir& d) { d.write("KESTRIM.m0", random_bytes(1 << 20, 8)); }},
    {"TableADirectory", [](const TestDir& d) { make_directory(d, "KESTRIM.ch"); }},
    {"TableAFifo", [](const TestDir& d) { make_fifo(d, "KESTRIM.ch"); }},
    {"TableEmpty", [](const TestDir& d) { d.write("KESTRIM.ch", std::string()); }},
    {"TableClaimingTheLargestLength",
     [](const TestDir& d) {
       d.write("KESTRIM.ch", std::string("\0\0\0\0\0\xFF\xFF", 7) + "AEIOU");
     }},
    {"TableOfRandomBytes", [](const TestDir& d) { d.write("KESTRIM.ch", random_bytes(70000, 9)); }},
};

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, NeverStopTheProgramOnItsWay) {
  const BadFile& bad = GetParam();
  TestDir dir;
  bad.spoil(dir);
  if (HasFatalFailure()) return;
  // A program that waits on a file for ever ends the test with a failure
  // instead of holding it up.
  alarm(120);
  script_every_command();
  const int code = run_program();
  const std::string& out = headless::stdout_text();
  ASSERT_EQ(code, bad.exit_code) << out;
  const std::string last = code == 4
                               ? "Verify the existence of  CHIP.MAP  file in current directory\n"
                               : "End KESTRIM  program\n";
  EXPECT_TRUE(out.size() >= last.size() &&
              out.compare(out.size() - last.size(), last.size(), last) == 0)
      << out;
  if (code == 1) {
    EXPECT_TRUE(headless::script_empty()) << "every command was served";
  }
  if (bad.check) bad.check(dir);
  alarm(0);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BadFiles, ::testing::ValuesIn(kBadFiles),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace

namespace {

// A page whose reference leads to a page that answers every deeper path too:
// following it again and again runs into the longest path there is, and no
// further.
TEST(BadHelpPages, ReferencesThatLeadEverDeeperStopAtTheLongestPath) {
  TestDir dir;
  const std::string line = "\xF5next page";
  dir.write("help.hlp", topic("C", 17, line) + topic("C" + std::string(40, 'A'), 17, line));
  headless::keys("1");
  headless::ext_key(scan::F1);
  for (int i = 0; i < 30; ++i) headless::keys("\r");
  headless::keys("X");
  headless::ext_key(scan::F7);
  ASSERT_EQ(run_program(), 1) << headless::stdout_text();
  EXPECT_TRUE(headless::script_empty());
  // Seventeen steps reach the 18 characters of the longest path; each step
  // past it is refused with the long beep.
  int refused = 0;
  for (const auto& tone : headless::tones())
    refused += tone.frequency == 1000 && tone.duration_ms == 100;
  EXPECT_EQ(refused, 30 - 17);
}

}  // namespace
