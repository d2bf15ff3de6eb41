// The dictionary on real files, for the tests of the dictionary and of the
// commands that save it: the index and records written, a look-up and a
// store as the look-up dialog makes them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/settings.h"
#include "dict/dictionary.h"
#include "support/test_env.h"

namespace dictionary_fixture {

using Bytes = std::vector<unsigned char>;

inline std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }
// One record of kestrim.dat: the translation padded to 73 bytes.
inline std::string record(const std::string& translation) {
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

}  // namespace dictionary_fixture
