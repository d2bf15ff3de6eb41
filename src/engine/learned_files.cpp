#include "engine/learned_files.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "dict/dictionary.h"
#include "engine/bit_memory.h"
#include "engine/conversation.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "shell/shell.h"
#include "ui/window_render.h"

namespace {

constexpr size_t HEADER_SIZE = 7;
constexpr size_t MEMORY_BYTES = sizeof bit_memory;  // 32768

// prog_name (at most 7 letters) and a 2- or 3-letter extension.
void learned_file_name(char* name, size_t size, const char* extension) {
  std::snprintf(name, size, "%s.%s", prog_name, extension);
}

void memory_file_name(char* name, size_t size) {
  // Only the memory of number 0 is ever kept.
  std::snprintf(name, size, "%s.m%d", prog_name, 0);
}

void report_missing(const char* path) { dos_printf("FILE %s not found\n", path); }

}  // namespace

int16_t autosave_ticks = 0;

void read_headed_file(const char* path, uint8_t* dst, size_t capacity) {
  FILE* f = dos_fopen(path, "rb");
  if (!f) {
    report_missing(path);
    return;
  }
  uint8_t header[HEADER_SIZE];
  if (std::fread(header, 1, HEADER_SIZE, f) == HEADER_SIZE) {
    size_t len = header[5] | (header[6] << 8);
    if (len > capacity) len = capacity;  // never past the end of the table
    // Only what the file really holds is copied; a short file leaves the rest.
    std::fread(dst, 1, len, f);
  }
  std::fclose(f);
}

void write_headed_file(const char* path, const uint8_t* src, uint16_t len) {
  // Bytes 0 to 4 are reserved and written as zeros; 5 and 6 carry the length.
  std::vector<uint8_t> file(HEADER_SIZE + len, 0);
  file[5] = static_cast<uint8_t>(len & 0xFF);
  file[6] = static_cast<uint8_t>(len >> 8);
  if (len) std::memcpy(file.data() + HEADER_SIZE, src, len);
  // Written beside the old file and renamed over it, so an interrupted save
  // leaves the old file whole.
  if (!dos_replace_file(path, file.data(), file.size())) report_missing(path);
}

void load_memory_file() {
  char name[16];
  memory_file_name(name, sizeof name);
  FILE* f = dos_fopen(name, "rb");
  if (!f) {
    report_missing(name);
    return;
  }
  uint8_t header[HEADER_SIZE];
  if (std::fread(header, 1, HEADER_SIZE, f) == HEADER_SIZE) {
    std::vector<uint8_t> bytes(MEMORY_BYTES);
    const size_t got = std::fread(bytes.data(), 1, MEMORY_BYTES, f);
    // A shorter file fills only the words it holds whole.
    for (size_t i = 0; 2 * i + 1 < got; ++i)
      bit_memory[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  std::fclose(f);
}

void save_memory_file() {
  char name[16];
  memory_file_name(name, sizeof name);
  std::vector<uint8_t> file(HEADER_SIZE + MEMORY_BYTES);
  // The header is the first seven letters of the file's own name.
  std::memcpy(file.data(), name, HEADER_SIZE);
  for (size_t i = 0; i < 16384; ++i) {
    file[HEADER_SIZE + 2 * i] = static_cast<uint8_t>(bit_memory[i] & 0xFF);
    file[HEADER_SIZE + 2 * i + 1] = static_cast<uint8_t>(bit_memory[i] >> 8);
  }
  if (!dos_replace_file(name, file.data(), file.size())) report_missing(name);
}

void load_char_table() {
  char name[16];
  learned_file_name(name, sizeof name, "ch");
  read_headed_file(name, char_table, sizeof char_table);
}

void save_learned() {
  autosave_ticks = 0;
  set_button_state(SLOT_SAVE_BUTTON, 1);
  memory_op(0, MEMORY_SAVE);
  char name[16];
  learned_file_name(name, sizeof name, "ch");
  write_headed_file(name, char_table, sizeof char_table);
  if (dict_dirty == 1) save_dictionary_index();
  set_button_state(SLOT_SAVE_BUTTON, 0);
}

void reset_learned_files_state() { autosave_ticks = 0; }
