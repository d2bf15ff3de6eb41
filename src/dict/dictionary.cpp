// Placeholder until this piece of the program is written.
#include "dict/dictionary.h"
#include <cstdlib>
int16_t dict_dirty{};
int32_t dict_pos{};
char dict_record[74]{};
char dict_key[7]{};
int16_t dict_count{};

void load_dictionary() {  }
void dict_lookup(char* text) {  }
void dict_store(const char* text) {  }
void save_dictionary_index() {  }
