/*
 * Saves and restores the walk's globals, fills the memory from a seed, and makes the reference
 * walk of one zero at a time.
 */
#include "support/walk_state.h"

#include <algorithm>
#include <iterator>

#include "engine/bit_memory.h"

WalkState WalkState::now() {
  return {std::vector<uint16_t>(std::begin(bit_memory), std::end(bit_memory)), memory_cursor,
          last_bit};
}

void WalkState::restore() const {
  std::copy(words.begin(), words.end(), std::begin(bit_memory));
  memory_cursor = cursor;
  last_bit = last;
}

void learned_noise(uint32_t seed) {
  for (uint16_t& w : bit_memory) {
    // Wraps at 32 bits; seed 1 becomes 1103527590, whose upper half, 16838, is the first word.
    seed = seed * 1103515245u + 12345u;
    w = static_cast<uint16_t>(seed >> 16);
  }
}

WalkState single_zero_feeds(const WalkState& from, uint64_t feeds) {
  // The globals stay at the walk's end afterwards.
  from.restore();
  for (uint64_t i = 0; i < feeds; ++i) memory_op(0, MEMORY_FEED);
  return WalkState::now();
}
