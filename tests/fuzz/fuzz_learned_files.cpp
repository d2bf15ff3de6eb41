// The readers of KESTRIM.m0 (the bit memory) and KESTRIM.ch (the character
// table) on arbitrary file contents. A short prefix splits the rest of the
// input into the two files and chooses the spelling of their names, which of
// them are missing and the capacity of a small extra read. Every load is checked
// against what the file really holds, then everything is saved and read back.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "commands/commands.h"
#include "common/settings.h"
#include "dict/dictionary.h"
#include "engine/bit_memory.h"
#include "engine/conversation.h"
#include "engine/learned_files.h"
#include "fuzz_scratch.h"
#include "platform/backend/headless/headless.h"
#include "shell/shell.h"

namespace {

constexpr size_t kHeader = 7;
constexpr size_t kWords = 16384;
constexpr size_t kTable = 259;

bool enter_scratch_directory() {
  enter_fuzz_scratch_directory("learned");
  headless::install();
  std::memcpy(prog_name, "KESTRIM", 8);
  return true;
}

std::string read_file(const char* name) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return std::string("\xFF missing", 9);
  std::string bytes;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

uint16_t memory_pattern(size_t i) { return static_cast<uint16_t>(0xA5C3 ^ (i * 40503u)); }
uint8_t table_pattern(size_t i) { return static_cast<uint8_t>(0x5A ^ (i * 7)); }

void fill_patterns() {
  for (size_t i = 0; i < kWords; ++i) bit_memory[i] = memory_pattern(i);
  for (size_t i = 0; i < kTable; ++i) char_table[i] = table_pattern(i);
}

void check_memory(const uint8_t* file, size_t size, bool present) {
  // A file shorter than its header gives nothing; otherwise every whole word
  // it holds, up to 16384, and no other word changes.
  const size_t words = present && size >= kHeader ? std::min((size - kHeader) / 2, kWords) : 0;
  for (size_t i = 0; i < kWords; ++i) {
    const uint16_t want =
        i < words ? static_cast<uint16_t>(file[kHeader + 2 * i] | file[kHeader + 2 * i + 1] << 8)
                  : memory_pattern(i);
    if (bit_memory[i] != want) std::abort();
  }
}

// How many payload bytes a headed-file read into capacity bytes may take.
size_t headed_payload(const uint8_t* file, size_t size, bool present, size_t capacity) {
  if (!present || size < kHeader) return 0;
  const size_t len = file[5] | file[6] << 8;
  return std::min({len, capacity, size - kHeader});
}

void check_table(const uint8_t* file, size_t size, bool present) {
  const size_t copied = headed_payload(file, size, present, kTable);
  for (size_t i = 0; i < kTable; ++i) {
    const uint8_t want = i < copied ? file[kHeader + i] : table_pattern(i);
    if (char_table[i] != want) std::abort();
  }
}

// The reader into a heap block of exactly capacity bytes: the sanitizer sees
// any byte written beyond it.
void check_small_read(const char* name, const uint8_t* file, size_t size, bool present,
                      size_t capacity) {
  std::unique_ptr<uint8_t[]> dst(new uint8_t[capacity]);
  std::memset(dst.get(), 0xEE, capacity);
  read_headed_file(name, dst.get(), capacity);
  const size_t copied = headed_payload(file, size, present, capacity);
  for (size_t i = 0; i < capacity; ++i) {
    const uint8_t want = i < copied ? file[kHeader + i] : 0xEE;
    if (dst[i] != want) std::abort();
  }
}

void check_saved_files(const char* m0_name, const char* ch_name) {
  const std::string m0 = read_file(m0_name);
  const std::string ch = read_file(ch_name);
  if (m0.size() != kHeader + 2 * kWords || m0.compare(0, kHeader, "KESTRIM") != 0) std::abort();
  if (ch.size() != kHeader + kTable || ch[5] != 0x03 || ch[6] != 0x01) std::abort();
  for (size_t i = 0; i < kWords; ++i) {
    const uint16_t word = static_cast<uint16_t>(static_cast<uint8_t>(m0[kHeader + 2 * i]) |
                                                static_cast<uint8_t>(m0[kHeader + 2 * i + 1]) << 8);
    if (word != bit_memory[i]) std::abort();
  }
  if (std::memcmp(ch.data() + kHeader, char_table, kTable) != 0) std::abort();
}

void remove_learned_files() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::error_code ec;
    std::filesystem::remove(entry.path(), ec);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = enter_scratch_directory();
  (void)ready;
  headless::clear_records();
  remove_learned_files();

  // Bytes 0 and 1: the length of KESTRIM.m0 (low byte first), the rest of the
  // input going to KESTRIM.ch; byte 2: the flags.
  size_t split = 0;
  uint8_t flags = 0;
  if (size >= 3) {
    split = size_t(data[0] | data[1] << 8);
    flags = data[2];
    data += 3;
    size -= 3;
  } else {
    size = 0;
  }
  if (split > size) split = size;
  const uint8_t* m0 = data;
  const size_t m0_size = split;
  const uint8_t* ch = data + split;
  const size_t ch_size = size - split;
  const bool lower_case = flags & 1;  // names match whatever their case
  const bool m0_present = !(flags & 2);
  const bool ch_present = !(flags & 4);
  const size_t capacity = flags >> 3;
  const char* m0_name = lower_case ? "kestrim.M0" : "KESTRIM.m0";
  const char* ch_name = lower_case ? "Kestrim.CH" : "KESTRIM.ch";
  if (m0_present) write_fuzz_file(m0_name, m0, m0_size);
  if (ch_present) write_fuzz_file(ch_name, ch, ch_size);

  fill_patterns();
  memory_op(0, MEMORY_LOAD);
  load_char_table();
  check_memory(m0, m0_size, m0_present);
  check_table(ch, ch_size, ch_present);
  // A missing file is reported under the name the program asked for.
  const std::string& out = headless::stdout_text();
  if ((out.find("FILE KESTRIM.ch not found\n") != std::string::npos) == ch_present) std::abort();
  if ((out.find("FILE KESTRIM.m0 not found\n") != std::string::npos) == m0_present) std::abort();
  check_small_read("KESTRIM.ch", ch, ch_size, ch_present, capacity);

  // Whatever was read, a save writes both files whole, under the names found.
  dict_dirty = 0;  // the dictionary is not part of this run
  save_learned();
  check_saved_files(m0_present ? m0_name : "KESTRIM.m0", ch_present ? ch_name : "KESTRIM.ch");

  uint16_t memory_before[kWords];
  uint8_t table_before[kTable];
  std::memcpy(memory_before, bit_memory, sizeof memory_before);
  std::memcpy(table_before, char_table, sizeof table_before);
  std::memset(bit_memory, 0, sizeof bit_memory);
  std::memset(char_table, 0, sizeof char_table);
  memory_op(0, MEMORY_LOAD);
  load_char_table();
  if (std::memcmp(memory_before, bit_memory, sizeof memory_before) != 0) std::abort();
  if (std::memcmp(table_before, char_table, sizeof table_before) != 0) std::abort();
  return 0;
}
