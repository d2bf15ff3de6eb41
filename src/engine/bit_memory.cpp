#include "engine/bit_memory.h"

#include <cstring>

#include "engine/learned_files.h"
#include "input/keyboard.h"
#include "ui/window_render.h"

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

void sleep_mode() {
  set_button_state(SLOT_SLEEP_BUTTON, 1);
  // The memory dreams on its own output until a key comes; that key is used up.
  while (!any_key_pressed()) memory_op(0, 1);
  set_button_state(SLOT_SLEEP_BUTTON, 0);
}

void reset_bit_memory_state() {
  std::memset(bit_memory, 0, sizeof bit_memory);
  memory_cursor = 1;
  last_bit = 0;
}
