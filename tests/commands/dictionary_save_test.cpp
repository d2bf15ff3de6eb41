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
#include "support/dictionary_fixture.h"
#include "support/test_env.h"

namespace {

using dictionary_fixture::Bytes;
using dictionary_fixture::Dictionary;
using dictionary_fixture::record;
using dictionary_fixture::text;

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
