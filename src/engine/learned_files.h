// KESTRIM.m0 (the bit memory) and KESTRIM.ch (the character table), both
// behind the 7-byte learned-file header, and the save of everything learned.
#pragma once
#include <cstddef>
#include <cstdint>

extern int16_t autosave_ticks;  // clock refreshes since the last save

// Reads a headed file's payload into dst, never more than capacity bytes and
// never bytes that were not read. Prints "FILE %s not found" when it cannot
// be opened.
void read_headed_file(const char* path, uint8_t* dst, size_t capacity);
void write_headed_file(const char* path, const uint8_t* src, uint16_t len);
void load_memory_file();  // memory_op(0, MEMORY_LOAD)
void save_memory_file();  // memory_op(0, MEMORY_SAVE)
void load_char_table();
void save_learned();
// Puts this piece back as the program finds it at start.
void reset_learned_files_state();
