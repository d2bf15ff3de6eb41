// The word dictionary: kestrim.ind (6-byte keys) and kestrim.dat (73-byte records).
//
// Key i of the index belongs to record i of the record file. The index lives
// in memory from load to load; the record file is read and written one record
// at a time.
#pragma once
#include <cstdint>
#include <vector>

constexpr int DICT_KEY_LEN = 6;
constexpr int DICT_RECORD_LEN = 73;
constexpr int DICT_SPARE_KEYS = 100;  // room made for new words at every load

// The index file's bytes followed by room for the spare keys; grows by another
// DICT_SPARE_KEYS places whenever a new word finds no room left.
extern std::vector<char> dict_keys;
// Entry i points at key i in dict_keys, spare places included.
extern std::vector<char*> dict_key_ptrs;
extern int32_t dict_count;    // number of keys
extern char dict_key[7];      // the word to look up or store; byte 6 is always NUL
extern char dict_record[74];  // 73 record bytes; byte 73 is always NUL
extern int32_t dict_pos;      // record number of the last look-up that searched
extern int16_t dict_dirty;    // 1 after a store, 0 once the index is written

void load_dictionary();
void dict_lookup(char* text);
void dict_store(const char* text);
void save_dictionary_index();
// Puts this piece back as the program finds it at start.
void reset_dictionary_state();
