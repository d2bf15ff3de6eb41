// The associative bit memory: a binary tree of 2^18 one-bit cells walked one
// step per input bit; each cell gives out the bit it holds and keeps the new.
#pragma once
#include <cstdint>

constexpr int16_t MEMORY_LOAD = -1;
constexpr int16_t MEMORY_SAVE = -2;
constexpr int32_t MEMORY_CELLS = 0x40000;

extern uint16_t bit_memory[16384];  // cell n: bit 15 - n % 16 of word n / 16
extern int32_t memory_cursor;       // the cell of the next step; 1 at start
extern int16_t last_bit;            // output of the previous feed

int16_t memory_op(int16_t bit, int16_t mode);
int16_t memory_step(int16_t x);
// KESTRIM.m0: the 16384 words little-endian behind the learned-file header.
void load_memory_file();  // memory_op(0, MEMORY_LOAD)
void save_memory_file();  // memory_op(0, MEMORY_SAVE)
// Puts this piece back as the program finds it at start.
void reset_bit_memory_state();
