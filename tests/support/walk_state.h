// The memory's walk as the tests of SLEEP hold it: what the walk has made of
// the memory so far, a memory full of learned bits to walk through, and the
// one-feed-at-a-time walk that a dream in runs must match.
#pragma once
#include <cstdint>
#include <vector>

struct WalkState {
  std::vector<uint16_t> words;
  int32_t cursor;
  int16_t last;
  // The memory, the cursor and the last bit as they are now.
  static WalkState now();
  // Puts them back.
  void restore() const;
  bool operator==(const WalkState&) const = default;
};

// Fills the memory with learned bits from seed, so that the walk wanders all
// over the tree.
void learned_noise(uint32_t seed);

// What feeds single zero feeds leave, from the state from.
WalkState single_zero_feeds(const WalkState& from, uint64_t feeds);
