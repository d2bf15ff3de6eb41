// The dictionary's index and record readers on arbitrary file contents: the
// first input byte splits the rest into kestrim.ind and kestrim.dat; every
// key is then looked up, a new word stored and the index saved and reloaded.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/settings.h"
#include "dict/dictionary.h"
#include "fuzz_scratch.h"
#include "platform/backend/headless/headless.h"
#include "shell/shell.h"

namespace {

bool enter_scratch_directory() {
  enter_fuzz_scratch_directory("dict");
  headless::install();
  std::memcpy(prog_name, "KESTRIM", 8);
  return true;
}

long file_size(const char* name) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return n;
}

void check_lookup() {
  char text[80];
  std::memset(text, 'x', sizeof text);
  dict_lookup(text);
  if (std::strlen(text) > 73 || dict_record[73] != '\0' || dict_key[6] != '\0') std::abort();
  // An empty word searches nothing and leaves dict_pos as it was.
  if (dict_key[0] != '\0' && (dict_pos < 0 || dict_pos > dict_count)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = enter_scratch_directory();
  (void)ready;
  headless::clear_records();
  dict_pos = 0;  // as at start-up: every input is a fresh run
  dict_dirty = 0;

  size_t split = 0;
  if (size > 0) {
    split = size_t(data[0]) * (size - 1) / 255;
    ++data;
    --size;
  }
  write_fuzz_file("kestrim.ind", data, split);
  write_fuzz_file("kestrim.dat", data + split, size - split);

  load_dictionary();
  if (dict_count != int32_t(split / 6) || dict_dirty != 0) std::abort();

  int32_t keys = dict_count < 200 ? dict_count : 200;
  for (int32_t i = 0; i < keys; ++i) {
    std::memcpy(dict_key, dict_key_ptrs[size_t(i)], 6);
    dict_key[6] = '\0';
    check_lookup();
  }

  std::memcpy(dict_key, "QZ'/\\,", 7);
  check_lookup();
  int32_t before = dict_count;
  dict_store("fuzzed");
  if (dict_count != before + (dict_pos >= before ? 1 : 0)) std::abort();
  save_dictionary_index();
  if (dict_dirty != 0 || file_size("kestrim.ind") < long(dict_count) * 6) std::abort();
  check_lookup();
  return 0;
}
