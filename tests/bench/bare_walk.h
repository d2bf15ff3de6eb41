// A bare walk of the SLEEP loop's memory, written apart from the program: 2^18
// one-bit cells in 16-bit words, the first cell in the top bit, the cursor
// doubling plus the bit it stores, each step storing what the step before it
// read, back at the root past the last level. The benchmarks set the
// program's SLEEP, in the window and on the page, against it.
#pragma once
#include <time.h>

#include <cstdint>
#include <cstring>

namespace bench {

struct BareWalk {
  uint16_t cells[16384];
  uint32_t cursor = 1;
  unsigned last = 0;

  // Cells as a memory that has learned something holds them: every bit a
  // coin's throw, so the walk goes everywhere in the tree.
  explicit BareWalk(uint32_t seed) {
    for (uint16_t& w : cells) {
      seed = seed * 1103515245u + 12345u;
      w = static_cast<uint16_t>(seed >> 16);
    }
  }

  void walk(uint32_t steps) {
    uint32_t c = cursor;
    unsigned l = last;
    for (uint32_t i = 0; i < steps; ++i) {
      if (c >= (1u << 18)) c = 1;
      uint16_t* word = &cells[c >> 4];
      const unsigned shift = 15 - (c & 15);
      const unsigned out = (*word >> shift) & 1u;
      *word = static_cast<uint16_t>((*word & ~(1u << shift)) | (l << shift));
      c = 2 * c + l;
      l = out;
    }
    cursor = c;
    last = l;
  }
};

inline double bare_walk_clock_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Steps a second of the bare walk, walked for about ms milliseconds.
inline double bare_walk_steps_per_second(uint32_t seed, double ms) {
  BareWalk walk(seed);
  constexpr uint32_t kStepsBetweenLooks = 1u << 16;
  uint64_t steps = 0;
  const double start = bare_walk_clock_ms();
  double now = start;
  while (now - start < ms) {
    walk.walk(kStepsBetweenLooks);
    steps += kStepsBetweenLooks;
    now = bare_walk_clock_ms();
  }
  // What the walk left is used, so none of it is left out.
  volatile unsigned keep = walk.last + walk.cursor;
  (void)keep;
  return static_cast<double>(steps) / ((now - start) / 1000.0);
}

}  // namespace bench
