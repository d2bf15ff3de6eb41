// help.hlp: topics of a name line and 17 text lines, found through an index
// of topic markers built at start-up.
#pragma once
#include <cstdint>

#include "help/help_format.h"

constexpr int HELP_CHUNK = 16000;
// The bytes of help.hlp that are read at all. 80 topics of 17 full lines
// take 140,400 bytes; what lies beyond 16 MiB is no help text, and a file
// that does not end (a device, a file grown without bound) is read no
// further.
constexpr int32_t HELP_FILE_LIMIT = 16 << 20;

extern int32_t help_index[HELP_MAX_TOPICS];
extern int16_t help_topic_count;
extern char help_lines[HELP_LINES][101];
// Length of help.hlp when the look-up under way opened it; the chunk lengths
// are measured against it.
extern int32_t help_file_size;

void build_help_index();
void load_help_topic(const char* name);
void append_help_topic(const char* name);
int32_t help_chunk_length(int16_t* k, int32_t pos);
// Puts this piece back as the program finds it at start.
void reset_help_file_state();
