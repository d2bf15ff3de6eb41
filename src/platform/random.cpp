/*
 * Keeps one 32-bit state for the whole process, so equal seeds give equal runs of numbers.
 */
#include "platform/random.h"

#include <cstdint>

#include "common/starting_state.h"

namespace {
// The generator starts as if seeded with 1.
uint32_t rand_state = 1;
void reset_random_state() { rand_state = 1; }
const StartingState random_start(reset_random_state);
}  // namespace

void dos_srand(unsigned seed) { rand_state = static_cast<uint32_t>(seed); }

int dos_rand() {
  // Unsigned overflow wraps, which is the mod 2^32; from state 1 this gives 22695478, and the
  // result is 346.
  rand_state = rand_state * 22695477u + 1u;
  return static_cast<int>((rand_state >> 16) & 0x7FFF);
}
