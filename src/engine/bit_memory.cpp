#include "engine/bit_memory.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/starting_state.h"
#include "engine/learned_files.h"
#include "platform/dos_files.h"

uint16_t bit_memory[16384]{};
int32_t memory_cursor = 1;
int16_t last_bit = 0;

namespace {

// One step of the walk, kept inline so that a feed costs no second call.
inline int16_t walk_step(int16_t x) {
  // The step after the eighteenth from the root is taken at the root again.
  if (memory_cursor >= MEMORY_CELLS) memory_cursor = 1;
  const uint16_t in = x ? 1 : 0;
  uint16_t& word = bit_memory[memory_cursor >> 4];
  const int shift = 15 - (memory_cursor & 15);
  const int16_t out = static_cast<int16_t>((word >> shift) & 1);
  // Written without branches: what the memory gives out is not predictable.
  word = static_cast<uint16_t>((word & ~(1u << shift)) | (in << shift));
  memory_cursor = 2 * memory_cursor + in;
  return out;
}

constexpr size_t HEADER_SIZE = LEARNED_HEADER_SIZE;
constexpr size_t MEMORY_BYTES = sizeof bit_memory;  // 32768

void memory_file_name(char* name, size_t size) {
  // Only the memory of number 0 is ever kept.
  learned_file_name(name, size, "m0");
}

}  // namespace

int16_t memory_step(int16_t x) { return walk_step(x); }

int16_t memory_op(int16_t bit, int16_t mode) {
  if (mode >= 0) {
    const int16_t out = walk_step(static_cast<int16_t>((bit ? 1 : 0) ^ last_bit));
    last_bit = out;
    return out;
  }
  if (mode == MEMORY_LOAD) load_memory_file();
  if (mode == MEMORY_SAVE) save_memory_file();
  return -1;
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

void reset_bit_memory_state() {
  std::memset(bit_memory, 0, sizeof bit_memory);
  memory_cursor = 1;
  last_bit = 0;
}

namespace {
const StartingState bit_memory_start(reset_bit_memory_state);
}  // namespace
