// The dictionary store on real files: index and record bytes, look-up,
// store, the index save and its reload.
#include "dict/dictionary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/settings.h"
#include "engine/learned_files.h"
#include "platform/backend/headless/headless.h"
#include "platform/dos_files.h"
#include "platform/test_hooks.h"
#include "support/dictionary_fixture.h"
#include "support/test_env.h"

namespace {

using dictionary_fixture::Bytes;
using dictionary_fixture::Dictionary;
using dictionary_fixture::record;
using dictionary_fixture::text;

// A key takes six bytes, so 20 bytes hold three whole keys and two bytes over, which count as no
// key. The fourth key is written at byte 18, over the XY, and the file ends at 24 bytes.
TEST_F(Dictionary, IndexOfTwentyBytesLoadsThreeKeysAndANewWordKeepsItsTail) {
  files("ONE   TWO   THREE XY", record("1") + record("2") + record("3"));
  load_dictionary();
  EXPECT_EQ(dict_count, 3);
  EXPECT_EQ(dict_pos, 0);
  EXPECT_EQ(dict_dirty, 0);
  EXPECT_EQ(lookup("THREE"), "3");

  store("FOUR", "4");
  EXPECT_EQ(dict_count, 4);
  save_dictionary_index();
  EXPECT_EQ(text(dir.read("kestrim.ind")), "ONE   TWO   THREE FOUR  ");
  EXPECT_EQ(dict_dirty, 0);
  EXPECT_EQ(dict_count, 4);
  EXPECT_EQ(lookup("FOUR"), "4");
}

TEST_F(Dictionary, MissingWordIsStoredAfterTheLastRecord) {
  files("ONE   TWO   ", record("one") + record("two"));
  load_dictionary();
  EXPECT_EQ(lookup("NEW"), "");
  // A miss leaves dict_pos one past the last key, here 2, which is where the next store goes.
  EXPECT_EQ(dict_pos, 2);
  // dict_store gets only the text; the key and the position come from the look-up before it, so
  // the two must stay in this order. Position 2 puts the 73-byte record at byte 146.
  dict_store("new word");
  EXPECT_EQ(dict_count, 3);
  EXPECT_EQ(dict_dirty, 1);
  // Keys are padded with blanks to six bytes, so six bytes are compared and no NUL is looked for.
  EXPECT_EQ(std::memcmp(dict_key_ptrs[2], "NEW   ", 6), 0);
  EXPECT_EQ(text(dir.read("kestrim.dat")), record("one") + record("two") + record("new word"));
  // The index on disk changes only at the save.
  EXPECT_EQ(text(dir.read("kestrim.ind")), "ONE   TWO   ");
}

TEST_F(Dictionary, StoreOfAKnownWordReplacesItsRecordInPlace) {
  files("ONE   TWO   XY", record("one") + record("two"));
  load_dictionary();
  EXPECT_EQ(lookup("ONE"), "one");
  // After a hit dict_pos names the word's own record, so the store writes over bytes 0 to 72 and
  // adds no key.
  EXPECT_EQ(dict_pos, 0);
  dict_store("first");
  EXPECT_EQ(dict_count, 2);
  EXPECT_EQ(dict_dirty, 1);
  EXPECT_EQ(text(dir.read("kestrim.dat")), record("first") + record("two"));
  // Dirty even without a new key: the save rewrites the index from byte 0
  // and neither shortens the file nor touches what lies past the last key.
  save_dictionary_index();
  EXPECT_EQ(text(dir.read("kestrim.ind")), "ONE   TWO   XY");
  EXPECT_EQ(dict_dirty, 0);
  EXPECT_EQ(lookup("ONE"), "first");
}

TEST_F(Dictionary, KeysCompareByteForByte) {
  files("", "");
  load_dictionary();
  store("CaT", "a pet");
  store("CAT", "shouted");
  // Six letters fill the key, so in the index ABCDEF runs straight into the A after it; only the
  // fixed width parts them.
  store("ABCDEF", "six");
  store("A", "one");
  EXPECT_EQ(dict_count, 4);
  EXPECT_EQ(lookup("CaT"), "a pet");
  EXPECT_EQ(lookup("CAT"), "shouted");
  EXPECT_EQ(lookup("cat"), "");
  EXPECT_EQ(dict_pos, 4);
  save_dictionary_index();
  EXPECT_EQ(text(dir.read("kestrim.ind")), "CaT   CAT   ABCDEFA     ");
}

TEST_F(Dictionary, FirstOfDuplicateKeysWins) {
  files("DUP   DUP   ", record("first") + record("second"));
  load_dictionary();
  // The search takes the first match from the front, so the second DUP still holds its position
  // and record but is not the one found.
  EXPECT_EQ(lookup("DUP"), "first");
  EXPECT_EQ(dict_pos, 0);
}

TEST_F(Dictionary, RecordTextLosesItsTrailingBlanks) {
  // Four bytes and 69 blanks make a full record of 73; the trim must take the tab as well as the
  // blanks.
  std::string tabbed = "tab\t" + std::string(69, ' ');
  // A record with no blank at its end: all 73 bytes are text, and dict_record needs one more for
  // the NUL.
  std::string full(73, 'z');
  files("BLANK TAB   FULL  ", std::string(73, ' ') + tabbed + full);
  load_dictionary();
  EXPECT_EQ(lookup("BLANK"), "");
  // An empty text alone does not tell a blank record from a missing word; position 0 instead of 3
  // shows that the word was found.
  EXPECT_EQ(dict_pos, 0);
  EXPECT_EQ(lookup("TAB"), "tab");
  EXPECT_EQ(lookup("FULL"), full);
  EXPECT_EQ(std::string(dict_record), full);
}

TEST_F(Dictionary, EmptyWordLooksNothingUp) {
  files("ONE   ", record("one"));
  load_dictionary();
  // This miss sets dict_pos to 1, the value that must still stand after the empty word.
  lookup("NEW");
  EXPECT_EQ(lookup(""), "");
  EXPECT_EQ(dict_pos, 1);
}

TEST_F(Dictionary, CatAPetIntoAnEmptyDictionary) {
  files("", "");
  load_dictionary();
  EXPECT_EQ(dict_count, 0);
  store("CaT", "a pet");
  Bytes dat = dir.read("kestrim.dat");
  ASSERT_EQ(dat.size(), 73u);
  EXPECT_EQ(text(dat), "a pet" + std::string(68, ' '));
  save_dictionary_index();
  // The case is kept as typed and the filling is blanks, not NULs.
  EXPECT_EQ(dir.read("kestrim.ind"), (Bytes{0x43, 0x61, 0x54, 0x20, 0x20, 0x20}));
}

TEST_F(Dictionary, UnreadableRecordReadsAsEmptyNotAsTheLastOne) {
  files("ONE   TWO   ", record("one"));  // TWO has no record in the file
  load_dictionary();
  EXPECT_EQ(lookup("ONE"), "one");
  // The record of TWO would start at byte 73, just where the file ends. The text of ONE from the
  // look-up before must not show through.
  EXPECT_EQ(lookup("TWO"), "");
  EXPECT_EQ(lookup("ONE"), "one");
  dos_remove("kestrim.dat");
  // The keys are held in memory, so ONE is still found at position 0; only its text is gone.
  EXPECT_EQ(lookup("ONE"), "");
  EXPECT_EQ(dict_pos, 0);
}

TEST_F(Dictionary, MissingFilesAreCreatedSoAStoredWordIsKept) {
  load_dictionary();
  EXPECT_EQ(dict_count, 0);
  store("NEW", "kept");
  EXPECT_EQ(text(dir.read("kestrim.dat")), record("kept"));
  save_dictionary_index();
  EXPECT_EQ(text(dir.read("kestrim.ind")), "NEW   ");
  // Loading again takes the word from the files, so the look-up after it does not rest on what
  // memory still held.
  load_dictionary();
  EXPECT_EQ(lookup("NEW"), "kept");
}

TEST_F(Dictionary, IndexIsOneFileWhateverTheCaseOfItsName) {
  dir.write("KESTRIM.IND", "ONE   ");
  dir.write("Kestrim.Dat", record("one"));
  load_dictionary();
  EXPECT_EQ(lookup("ONE"), "one");
  store("TWO", "two");
  save_dictionary_index();
  // A second pair under lower-case names would split the dictionary, with old words in one pair
  // and new ones in the other.
  EXPECT_FALSE(dir.exists("kestrim.ind"));
  EXPECT_FALSE(dir.exists("kestrim.dat"));
  EXPECT_EQ(text(dir.read("KESTRIM.IND")), "ONE   TWO   ");
  EXPECT_EQ(text(dir.read("Kestrim.Dat")), record("one") + record("two"));
}

TEST_F(Dictionary, FailedIndexWriteKeepsTheNewWords) {
  files("ONE   ", record("one"));
  load_dictionary();
  store("TWO", "two");
  // The record of TWO is stored before writes start to fail, so only the index save is hit.
  dos_files_fail_writes(true);
  save_dictionary_index();
  dos_files_fail_writes(false);
  // The flag must outlive a failed save, or the next save would have no sign that TWO is still
  // missing from the index.
  EXPECT_EQ(dict_dirty, 1);
  EXPECT_EQ(dict_count, 2);
  save_dictionary_index();
  EXPECT_EQ(dict_dirty, 0);
  EXPECT_EQ(text(dir.read("kestrim.ind")), "ONE   TWO   ");
}

// A store whose record could not be written keeps the translation until a
// save writes it; a later store of the same word replaces what is kept, so
// the save never writes an older translation over the newer.
TEST_F(Dictionary, ATranslationKeptUnwrittenGivesWayToANewerStoreOfTheWord) {
  const struct {
    const char* name;
    bool second_fails;
    const char *second_word, *second_text;
    std::string records;  // kestrim.dat after the save
    const char* one;      // ONE's translation then
  } cases[] = {
      {"the second store written", false, "ONE", "newer", record("newer"), "newer"},
      {"the second store kept as well", true, "ONE", "newer", record("newer"), "newer"},
      {"another word written", false, "TWO", "two", record("older") + record("two"), "older"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files("ONE   ", record("one"));
    load_dictionary();
    dos_files_fail_writes(true);
    store("ONE", "older");
    dos_files_fail_writes(c.second_fails);
    store(c.second_word, c.second_text);
    dos_files_fail_writes(false);
    ASSERT_TRUE(save_dictionary_index());
    EXPECT_EQ(text(dir.read("kestrim.dat")), c.records);
    load_dictionary();
    EXPECT_EQ(lookup("ONE"), c.one);
  }
}

TEST_F(Dictionary, StorageGrowsPastAHundredNewWords) {
  files("", "");
  load_dictionary();
  auto word = [](int i) {
    // The first two letters count in base 26 and the third changes every 676 words, so no key
    // repeats: 249 gives JPA.
    return std::string{char('A' + i / 26 % 26), char('A' + i % 26), char('A' + i / 676)};
  };
  constexpr int N = 250;
  for (int i = 0; i < N; ++i) store(word(i).c_str(), ("t" + std::to_string(i)).c_str());
  EXPECT_EQ(dict_count, N);
  for (int i = 0; i < N; ++i) ASSERT_EQ(lookup(word(i).c_str()), "t" + std::to_string(i));
  save_dictionary_index();
  EXPECT_EQ(dir.read("kestrim.ind").size(), size_t(6 * N));
  EXPECT_EQ(dir.read("kestrim.dat").size(), size_t(73 * N));
  EXPECT_EQ(lookup(word(N - 1).c_str()), "t" + std::to_string(N - 1));
}

TEST_F(Dictionary, IndexOfMoreThan32767BytesLoadsWhole) {
  constexpr int N = 6000;  // 36000 bytes
  std::string index, records;
  for (int i = 0; i < N; ++i) {
    char key[8];
    // W and five digits fill the six bytes exactly, so the keys need no padding.
    std::snprintf(key, sizeof key, "W%05d", i);
    index += key;
    records += record(std::to_string(i));
  }
  files(index, records);
  load_dictionary();
  EXPECT_EQ(dict_count, N);
  // This key starts at byte 35994, beyond what a signed 16-bit length could reach.
  EXPECT_EQ(lookup("W05999"), "5999");
  store("LAST", "new");
  EXPECT_EQ(dict_pos, N);
  save_dictionary_index();
  EXPECT_EQ(text(dir.read("kestrim.ind")), index + "LAST  ");
  EXPECT_EQ(lookup("LAST"), "new");
}

}  // namespace

// An index holding more words than KESTRIM reads: the words past that part
// are neither overwritten nor given another's translation, a new word is
// refused with one line saying why, and a save writes nothing past the part
// that was read.
TEST_F(Dictionary, IndexAtItsCapTakesNoNewWordAndLeavesTheRestAsItIs) {
  constexpr int N = DICT_INDEX_MAX_KEYS + 2;
  std::string index;
  index.reserve(size_t(N) * 6);
  for (int i = 0; i < N; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "%06X", i);
    index += key;
  }
  dir.write("kestrim.ind", index);
  // The records of the first word and of the two past the cap, the rest a
  // hole in the file.
  const std::string tail = record("past the cap, first") + record("past the cap, second");
  {
    FILE* f = std::fopen(dir.file("kestrim.dat").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(record("zero").c_str(), f);
    // Record n starts at byte 73 * n, so this is the place of the first word past the cap. Seeking
    // beyond the end leaves a gap that reads as zeros.
    ASSERT_EQ(std::fseek(f, long(73) * DICT_INDEX_MAX_KEYS, SEEK_SET), 0);
    std::fputs(tail.c_str(), f);
    ASSERT_EQ(std::fclose(f), 0);
  }
  const long dat_size = long(73) * N;
  load_dictionary_index();
  ASSERT_EQ(dict_count, DICT_INDEX_MAX_KEYS);

  char past[8];
  std::snprintf(past, sizeof past, "%06X", DICT_INDEX_MAX_KEYS);
  EXPECT_EQ(lookup(past), "") << "a word past the part read is not found";
  // The miss points at the position just past the keys read, whose record belongs to the first
  // word past the cap. A store let through here would replace that word's translation.
  dict_store("overwritten");
  store("NEWONE", "refused");
  EXPECT_EQ(dict_count, DICT_INDEX_MAX_KEYS);
  EXPECT_EQ(dict_dirty, 0);
  const std::string out = headless::stdout_text();
  const std::string why = "no new word is stored\n";
  // Two stores were refused, yet only one line may come from them: the reason is not repeated.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;  // the load's and the store's
  EXPECT_NE(out.find(why), std::string::npos) << out;

  // A word that was read still takes a new translation.
  store("000000", "changed");
  EXPECT_EQ(dict_dirty, 1);
  ASSERT_TRUE(save_dictionary_index());
  // Only a translation changed, so the rewritten keys equal those read and the two keys past the
  // cap stay.
  EXPECT_TRUE(dir.read("kestrim.ind") == Bytes(index.begin(), index.end()))
      << "the index is the same file, byte for byte";
  const Bytes dat = dir.read("kestrim.dat");
  ASSERT_EQ(long(dat.size()), dat_size);
  EXPECT_EQ(std::string(dat.begin(), dat.begin() + 73), record("changed"));
  EXPECT_EQ(std::string(dat.end() - long(tail.size()), dat.end()), tail);
}
