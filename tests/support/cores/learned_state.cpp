/*
 * Copies the bit memory and the character table out of the program's globals, and later compares
 * the globals with such a copy, which a new run cannot overwrite.
 */
#include "support/learned_state.h"

#include <algorithm>
#include <iterator>

#include "engine/bit_memory.h"
#include "engine/conversation.h"

LearnedState learned_state_now() {
  return {std::vector<uint16_t>(std::begin(bit_memory), std::end(bit_memory)),
          std::vector<uint8_t>(std::begin(char_table), std::end(char_table))};
}

::testing::AssertionResult holds_learned_state(const LearnedState& state) {
  // Giving both ends makes a different length count as a difference.
  if (!std::equal(state.memory.begin(), state.memory.end(), std::begin(bit_memory),
                  std::end(bit_memory)))
    return ::testing::AssertionFailure() << "the bit memory differs";
  if (!std::equal(state.table.begin(), state.table.end(), std::begin(char_table),
                  std::end(char_table)))
    return ::testing::AssertionFailure() << "the character table differs";
  return ::testing::AssertionSuccess();
}
