// help.hlp: topics of a name line and 17 text lines, found through an index
// of topic markers built at start-up.
#pragma once
#include <cstdint>

constexpr int HELP_LINES = 17;
constexpr int HELP_MAX_TOPICS = 80;
constexpr int HELP_CHUNK = 16000;
constexpr int HELP_LINE_MAX = 100;  // text bytes a line buffer keeps
constexpr int HELP_NAME_MAX = 18;   // characters of a topic path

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
