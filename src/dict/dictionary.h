// The word dictionary: kestrim.ind (6-byte keys) and kestrim.dat (73-byte records).
#pragma once
#include <cstdint>

extern int16_t dict_count;
extern char dict_key[7];
extern char dict_record[74];
extern int32_t dict_pos;
extern int16_t dict_dirty;

void load_dictionary();
void dict_lookup(char* text);
void dict_store(const char* text);
void save_dictionary_index();
