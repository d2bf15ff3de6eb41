// The associative bit memory: a binary tree of 2^18 one-bit cells walked one
// step per input bit; each cell gives out the bit it holds and keeps the new.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int16_t MEMORY_FEED = 1;
constexpr int16_t MEMORY_LOAD = -1;
constexpr int16_t MEMORY_SAVE = -2;
constexpr int32_t MEMORY_CELLS = 0x40000;

extern uint16_t bit_memory[16384];  // cell n: bit 15 - n % 16 of word n / 16
extern int32_t memory_cursor;       // the cell of the next step; 1 at start
extern int16_t last_bit;            // output of the previous feed

// Feeds one bit (any mode of 0 or more; MEMORY_FEED is the one callers
// pass) and gives out what the cell held, or loads or saves the memory.
int16_t memory_op(int16_t bit, int16_t mode);
// The SLEEP mode's dream: feeds of 0, the memory's own output fed back, as
// memory_op(0, MEMORY_FEED) makes them. One feed always, then up to `more`
// further ones as long as `stop` is not set, which is looked at before each
// further feed. The walk's cursor and last bit stay in registers for the
// whole run and are written back at its end, so memory, cursor and last bit
// are what as many single feeds leave. Returns the further feeds made.
uint32_t memory_dream(uint32_t more, const std::atomic<bool>& stop);
// Every feed the dreams made since the program started.
extern uint64_t memory_feeds_dreamed;
// KESTRIM.m0: the 16384 words little-endian behind the learned-file header.
void load_memory_file();  // memory_op(0, MEMORY_LOAD)
bool save_memory_file();  // memory_op(0, MEMORY_SAVE); false when not written
// Puts this piece back as the program finds it at start.
void reset_bit_memory_state();
