// Placeholder until this piece of the program is written.
#include "engine/learned_files.h"
#include <cstdlib>
int16_t autosave_ticks{};

void read_headed_file(const char* path, uint8_t* dst, size_t capacity) {  }
void write_headed_file(const char* path, const uint8_t* src, uint16_t len) {  }
void load_memory_file() {  }
void save_memory_file() {  }
void load_char_table() {  }
void save_learned() {  }
