// Placeholder until this piece of the program is written.
#include "platform/dos_files.h"
#include <cstdlib>

std::string dos_resolve(const char* name) { return {}; }
FILE* dos_fopen(const char* name, const char* mode) { return {}; }
bool dos_remove(const char* name) { return {}; }
bool dos_exists(const char* name) { return {}; }
long dos_file_length(FILE* f) { return {}; }
bool dos_replace_file(const char* name, const void* data, size_t length) { return {}; }
FILE* dos_create_fresh(const char* name) { return {}; }
void dos_files_fail_writes(bool fail) {  }
bool dos_files_writes_failing() { return {}; }
