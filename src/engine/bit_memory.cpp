// Placeholder until this piece of the program is written.
#include "engine/bit_memory.h"
#include <cstdlib>
int16_t last_bit{};
int32_t memory_cursor{};
uint16_t bit_memory[16384]{};

int16_t memory_op(int16_t bit, int16_t mode) { return {}; }
int16_t memory_step(int16_t x) { return {}; }
void sleep_mode() {  }
