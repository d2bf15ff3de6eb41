// What a run held in memory when it ended (the bit memory and the character
// table), kept so that the run after it, started afresh in the same process,
// can be held against it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

struct LearnedState {
  std::vector<uint16_t> memory;
  std::vector<uint8_t> table;
};

// The bit memory and the character table as they are now.
LearnedState learned_state_now();

// Whether the bit memory and the character table now hold what state holds.
::testing::AssertionResult holds_learned_state(const LearnedState& state);
