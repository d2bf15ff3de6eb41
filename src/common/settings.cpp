/*
 * Holds the program-wide settings and registers their reset, so restoring the starting state
 * clears all of them.
 */
#include "common/settings.h"

#include <cstring>

#include "common/starting_state.h"

char prog_name[8]{};
int16_t sound_switch = 0;
int16_t max_x = 0, max_y = 0;

void reset_settings_state() {
  std::memset(prog_name, 0, sizeof prog_name);
  sound_switch = 0;
  max_x = max_y = 0;
}

namespace {
const StartingState settings_start(reset_settings_state);
}  // namespace
