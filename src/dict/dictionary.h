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
// The most words an index is read with: a thousand times what any dictionary
// typed in by hand holds. An index beyond it is read up to it, and an index
// that holds so many takes no new word: the rest of the file stays as it is.
constexpr int DICT_INDEX_MAX_KEYS = 1 << 20;
constexpr long DICT_INDEX_MAX_BYTES = long(DICT_INDEX_MAX_KEYS) * DICT_KEY_LEN;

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

// The index, then the character table (start-up).
void load_dictionary();
// The index alone.
void load_dictionary_index();
void dict_lookup(char* text);
// Stores the translation of dict_key at dict_pos. A record that cannot be
// written is kept in memory and said on standard output ("FILE ... not
// found"); every save tries it again.
void dict_store(const char* text);
// Writes the records not yet written, then the index, and reads it back;
// false, said on standard output, when one could not be written (the new
// words then stay in memory and dict_dirty stays 1).
bool save_dictionary_index();
// Puts this piece back as the program finds it at start.
void reset_dictionary_state();
