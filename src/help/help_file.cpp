// Placeholder until this piece of the program is written.
#include "help/help_file.h"
#include <cstdlib>
char help_lines[HELP_LINES][101]{};
int16_t help_topic_count{};
int32_t help_index[HELP_MAX_TOPICS]{};

void build_help_index() {  }
void load_help_topic(const char* name) {  }
void append_help_topic(const char* name) {  }
int32_t help_chunk_length(int16_t* k, int32_t pos) { return {}; }
