// The SAVE command and the dictionary: the index written when a word was
// stored, and only then.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "common/settings.h"
#include "dict/dictionary.h"
#include "engine/learned_files.h"
#include "platform/dos_files.h"
#include "platform/test_hooks.h"
#include "support/test_env.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }
std::string record(const std::string& translation) {
  return translation + std::string(73 - translation.size(), ' ');
}

struct Dictionary : ::testing::Test {
  TestDir dir{false};
  void SetUp() override { std::memcpy(prog_name, "KESTRIM", 8); }

  void files(const std::string& index, const std::string& records) {
    dir.write("kestrim.ind", index);
    dir.write("kestrim.dat", records);
  }
  std::string lookup(const char* word) {
    std::strcpy(dict_key, word);
    char out[80];
    std::memset(out, 'x', sizeof out);
    dict_lookup(out);
    return out;
  }
  void store(const char* word, const char* translation) {
    lookup(word);
    dict_store(translation);
  }
};

TEST_F(Dictionary, SaveOfAnUnchangedDictionaryWritesNoIndex) {
  files("ONE   ", record("1"));
  load_dictionary();
  lookup("ONE");
  lookup("NONE");
  EXPECT_EQ(dict_dirty, 0);
  // A save that wrote the index would bring back the file removed here.
  dos_remove("kestrim.ind");
  save_learned();
  EXPECT_FALSE(dir.exists("kestrim.ind"));
}

TEST_F(Dictionary, SaveAfterAStoreWritesTheIndexAndReloadsIt) {
  files("ONE   ", record("1"));
  load_dictionary();
  store("TWO", "2");
  save_learned();
  EXPECT_EQ(text(dir.read("kestrim.ind")), "ONE   TWO   ");
  EXPECT_EQ(dict_dirty, 0);
}

}  // namespace
