// help.hlp: the topic index built once at start-up, the look-up of a topic by
// its path, and the blank page appended for a topic nobody has written yet.
#include "help/help_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/buffer.h"
#include "common/starting_state.h"
#include "common/strings.h"
#include "help/hotspots.h"
#include "platform/dos_files.h"
#include "platform/speaker.h"

char help_lines[HELP_LINES][101]{};
int16_t help_topic_count{};
int32_t help_index[HELP_MAX_TOPICS]{};
int32_t help_file_size{};

namespace {

constexpr char HELP_FILE[] = "help.hlp";
constexpr unsigned char TOPIC_MARKER = HELP_TOPIC_MARKER;
constexpr int BLANK_LINE_LENGTH = 98;
constexpr int16_t CREATED_BEEP_HZ = 1000;
constexpr int16_t CREATED_BEEP_MS = 10;

// The bytes of a found topic: first what the chunk holds, then straight on
// from the file, so a topic that runs past the chunk is still read whole.
// The file's bytes count only up to HELP_FILE_LIMIT: a line without its end
// never leads the reader on for ever.
struct TopicReader {
  const unsigned char* chunk;
  size_t length;
  size_t at;
  FILE* file;
  int32_t file_left;  // bytes the file may still give beyond the chunk
  int next() {
    if (at < length) return chunk[at++];
    if (file_left <= 0) return EOF;
    --file_left;
    return std::fgetc(file);
  }
};

void fill_blank_page() {
  for (auto& line : help_lines) {
    std::memset(line, ' ', BLANK_LINE_LENGTH);
    line[BLANK_LINE_LENGTH] = '\0';
  }
}

// Skips the name line, then copies 17 lines up to their CR. Lines the file
// does not have (a short last topic) come out blank.
void copy_topic(TopicReader& in) {
  int c;
  while ((c = in.next()) != EOF && c != '\r') {
  }
  if (c != EOF) in.next();  // the LF of the CR LF
  for (int i = 0; i < HELP_LINES; ++i) {
    char* line = help_lines[i];
    int n = 0;
    while (c != EOF && (c = in.next()) != EOF && c != '\r') {
      if (n < HELP_LINE_MAX) line[n++] = static_cast<char>(c);  // longer lines are cut at 100
    }
    if (c == EOF && n == 0) {
      std::memset(line, ' ', BLANK_LINE_LENGTH);
      n = BLANK_LINE_LENGTH;
    }
    line[n] = '\0';
    if (c != EOF) in.next();
  }
}

}  // namespace

void build_help_index() {
  int16_t count = 0;
  const ByteBuffer chunk = try_allocate(HELP_CHUNK);
  if (chunk) {
    if (FILE* f = dos_fopen(HELP_FILE, "rb")) {
      int32_t before = 0;
      size_t got;
      // The index has room for 80 topics: the scan ends at the 80th marker,
      // or at the limit of the file's size, whichever comes first.
      while (count < HELP_MAX_TOPICS && before < HELP_FILE_LIMIT &&
             (got = std::fread(chunk.get(), 1,
                               std::min<size_t>(HELP_CHUNK, HELP_FILE_LIMIT - before), f)) > 0) {
        for (size_t i = 0; i < got && count < HELP_MAX_TOPICS; ++i) {
          if (chunk[i] == TOPIC_MARKER) help_index[count++] = before + static_cast<int32_t>(i);
        }
        before += static_cast<int32_t>(got);
      }
      std::fclose(f);
    }
  }
  help_topic_count = count;
}

int32_t help_chunk_length(int16_t* k, int32_t pos) {
  const int32_t rest = help_file_size - pos;
  if (rest <= HELP_CHUNK) {
    *k = help_topic_count;
    return rest > 0 ? rest : 0;
  }
  // The chunk ends where the farthest topic that still starts inside it begins.
  int16_t farthest = -1;
  for (int16_t j = *k; j < help_topic_count; ++j) {
    if (help_index[j] <= pos) continue;
    if (help_index[j] - pos >= HELP_CHUNK) break;
    farthest = j;
  }
  if (farthest >= 0) {
    *k = farthest;
    return help_index[farthest] - pos;
  }
  // One topic longer than a chunk: a full chunk, and the next chunk goes on
  // with the first topic beyond it.
  while (*k < help_topic_count && help_index[*k] - pos < HELP_CHUNK) ++*k;
  return HELP_CHUNK;
}

namespace {

// Topic paths have at most 18 characters; a longer name is looked up cut.
size_t cut_topic_path(const char* name, char* wanted) {
  size_t n = 0;
  while (name[n] != '\0' && n < HELP_NAME_MAX) {
    wanted[n] = name[n];
    ++n;
  }
  wanted[n] = '\0';
  return n;
}

// Looks for the topic named wanted in the chunk read from pos; copies it
// into help_lines when it is there.
bool copy_topic_in_chunk(FILE* f, const unsigned char* chunk, size_t got, int32_t pos,
                         int32_t length, int16_t first, const char* wanted, size_t name_length) {
  for (int16_t e = first; e < help_topic_count && help_index[e] < pos + length; ++e) {
    if (help_index[e] < pos) continue;
    const size_t at = static_cast<size_t>(help_index[e] - pos);
    // A name that would run past the bytes read cannot match: what follows
    // is the next marker or the end of the file.
    if (at + 1 + name_length > got) continue;
    if (std::memcmp(chunk + at + 1, wanted, name_length) != 0) continue;
    TopicReader in{chunk, got, at + 1, f, help_file_size - pos - static_cast<int32_t>(got)};
    copy_topic(in);
    return true;
  }
  return false;
}

// Reads help.hlp chunk by chunk, each ending where a topic starts, until the
// topic is found.
bool find_topic(unsigned char* chunk, const char* wanted, size_t name_length) {
  FILE* f = dos_fopen(HELP_FILE, "rb");
  if (f == nullptr) return false;
  // Past the limit the file is taken to end: offsets stay well inside 32 bits.
  help_file_size = static_cast<int32_t>(std::clamp<long>(dos_file_length(f), 0, HELP_FILE_LIMIT));
  // Bytes before the first marker belong to no topic.
  int32_t pos = help_topic_count > 0 ? help_index[0] : help_file_size;
  int16_t k = 0;
  bool found = false;
  while (!found && pos < help_file_size && k < help_topic_count) {
    const int16_t first = k;
    const int32_t length = help_chunk_length(&k, pos);
    if (length <= 0 || std::fseek(f, pos, SEEK_SET) != 0) break;
    const size_t got = std::fread(chunk, 1, static_cast<size_t>(length), f);
    found = copy_topic_in_chunk(f, chunk, got, pos, length, first, wanted, name_length);
    pos += length;
  }
  std::fclose(f);
  return found;
}

}  // namespace

void load_help_topic(const char* name) {
  char wanted[HELP_NAME_MAX + 1];
  const size_t name_length = cut_topic_path(name, wanted);

  const ByteBuffer chunk = try_allocate(HELP_CHUNK);
  if (!chunk) return;  // the page shown stays, help.hlp is not touched
  if (find_topic(chunk.get(), wanted, name_length)) return;

  // A topic nobody has written yet gets a blank page, kept in help.hlp.
  fill_blank_page();
  reset_help_hotspots();
  append_help_topic(wanted);
  beep(CREATED_BEEP_HZ, CREATED_BEEP_MS);
}

void append_help_topic(const char* name) {
  char topic[1 + HELP_NAME_MAX + 2 + HELP_LINES * (HELP_LINE_MAX + 2)];
  size_t n = 0;
  topic[n++] = TOPIC_MARKER;
  for (size_t i = 0; name[i] != '\0' && i < HELP_NAME_MAX; ++i) topic[n++] = name[i];
  topic[n++] = '\r';
  topic[n++] = '\n';
  for (const auto& line : help_lines) {
    char text[102];
    trimmed_copy(text, line);
    size_t length = std::strlen(text);
    if (length > HELP_LINE_MAX) length = HELP_LINE_MAX;
    std::memcpy(topic + n, text, length);
    n += length;
    topic[n++] = '\r';
    topic[n++] = '\n';
  }

  FILE* f = dos_fopen(HELP_FILE, "ab");
  if (f == nullptr) return;
  // The topic goes in whole or not at all: a half-written topic would shift
  // every line of the pages read after it.
  std::fseek(f, 0, SEEK_END);
  const long before = std::ftell(f);
  bool written = std::fwrite(topic, 1, n, f) == n;
  written = std::fflush(f) == 0 && written;
  if (!written && before >= 0) {
    const int cut = ftruncate(fileno(f), before);
    (void)cut;  // nothing more can be done when even the cut fails
  }
  std::fclose(f);
}

void reset_help_file_state() {
  std::memset(help_lines, 0, sizeof help_lines);
  help_topic_count = 0;
  std::memset(help_index, 0, sizeof help_index);
  help_file_size = 0;
}

namespace {
const StartingState help_file_start(reset_help_file_state);
}  // namespace
