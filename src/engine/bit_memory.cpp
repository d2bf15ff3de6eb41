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
uint64_t memory_feeds_dreamed = 0;

namespace {

// One step of the walk from a cursor the caller holds, kept inline so that a
// feed costs no second call and a run of steps keeps the cursor in a register
// (unsigned there: the cell's word is then found without widening the sign).
inline unsigned walk_step(uint32_t& cursor, unsigned x) {
  // The step after the eighteenth from the root is taken at the root again.
  if (cursor >= MEMORY_CELLS) cursor = 1;
  uint16_t& word = bit_memory[cursor >> 4];
  const unsigned shift = 15 - (cursor & 15);
  const unsigned out = (word >> shift) & 1u;
  // Written without branches: what the memory gives out is not predictable.
  word = static_cast<uint16_t>((word & ~(1u << shift)) | (x << shift));
  cursor = 2 * cursor + x;
  return out;
}

constexpr size_t HEADER_SIZE = LEARNED_HEADER_SIZE;
constexpr size_t MEMORY_BYTES = sizeof bit_memory;  // 32768

void memory_file_name(char* name, size_t size) {
  // Only the memory of number 0 is ever kept.
  learned_file_name(name, size, "m0");
}

}  // namespace

int16_t memory_op(int16_t bit, int16_t mode) {
  if (mode >= 0) {
    uint32_t cursor = static_cast<uint32_t>(memory_cursor);
    const unsigned out = walk_step(cursor, static_cast<unsigned>((bit ? 1 : 0) ^ last_bit));
    memory_cursor = static_cast<int32_t>(cursor);
    last_bit = static_cast<int16_t>(out);
    return static_cast<int16_t>(out);
  }
  if (mode == MEMORY_LOAD) load_memory_file();
  if (mode == MEMORY_SAVE) save_memory_file();
  return -1;
}

uint32_t memory_dream(uint32_t more, const std::atomic<bool>& stop) {
  uint32_t cursor = static_cast<uint32_t>(memory_cursor);
  unsigned last = last_bit ? 1u : 0u;
  uint32_t fed = 0;
  for (;;) {
    // A feed of 0: the input is the previous output itself.
    last = walk_step(cursor, last);
    // The flag is read without ordering and nothing of the walk waits for
    // it, so the next step need not wait for the read.
    if (fed == more || stop.load(std::memory_order_relaxed)) break;
    ++fed;
  }
  memory_cursor = static_cast<int32_t>(cursor);
  last_bit = static_cast<int16_t>(last);
  memory_feeds_dreamed += fed + 1;
  return fed;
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

bool save_memory_file() {
  char name[16];
  memory_file_name(name, sizeof name);
  std::vector<uint8_t> file(HEADER_SIZE + MEMORY_BYTES);
  // The header is the first seven letters of the file's own name.
  std::memcpy(file.data(), name, HEADER_SIZE);
  for (size_t i = 0; i < 16384; ++i) {
    file[HEADER_SIZE + 2 * i] = static_cast<uint8_t>(bit_memory[i] & 0xFF);
    file[HEADER_SIZE + 2 * i + 1] = static_cast<uint8_t>(bit_memory[i] >> 8);
  }
  if (dos_replace_file(name, file.data(), file.size())) return true;
  report_missing(name);
  return false;
}

void reset_bit_memory_state() {
  std::memset(bit_memory, 0, sizeof bit_memory);
  memory_cursor = 1;
  last_bit = 0;
  memory_feeds_dreamed = 0;
}

namespace {
const StartingState bit_memory_start(reset_bit_memory_state);
}  // namespace
