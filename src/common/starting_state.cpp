#include "common/starting_state.h"

#include <vector>

namespace {

// Filled while the program's files are initialised, before main; built on
// first use, since files are initialised in no set order.
std::vector<void (*)()>& named_resets() {
  static std::vector<void (*)()> resets;
  return resets;
}

}  // namespace

StartingState::StartingState(void (*reset)()) { named_resets().push_back(reset); }

void restore_starting_state() {
  for (void (*reset)() : named_resets()) reset();
}
