// The help file reader on arbitrary contents of help.hlp: the index is built,
// its entries are checked against the file, the chunks are walked, and topics
// are looked up by names taken from the file itself, by the two roots and by
// a name that is missing (which appends a blank topic).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_scratch.h"
#include "help/help_file.h"
#include "platform/backend/headless/headless.h"

namespace {

bool enter_scratch_directory() {
  enter_fuzz_scratch_directory("help");
  headless::install();
  // Every missing topic beeps for 10 ms of virtual time; a long run must not
  // count that as a program waiting for a script that never comes.
  headless::set_idle_limit_ms(uint64_t{1} << 62);
  return true;
}

void check_lines() {
  for (const auto& line : help_lines) {
    if (std::memchr(line, '\0', sizeof line) == nullptr) std::abort();
    if (std::strlen(line) > HELP_LINE_MAX) std::abort();
  }
}

void check_index(const uint8_t* data, size_t size) {
  if (help_topic_count < 0 || help_topic_count > HELP_MAX_TOPICS) std::abort();
  for (int i = 0; i < help_topic_count; ++i) {
    const int32_t at = help_index[i];
    if (at < 0 || static_cast<size_t>(at) >= size || data[at] != '@') std::abort();
    if (i > 0 && at <= help_index[i - 1]) std::abort();
  }
}

// Every chunk holds at most 16000 bytes, and the walk reaches the end.
void check_chunks(size_t size) {
  help_file_size = static_cast<int32_t>(size);
  int16_t k = 0;
  int32_t pos = help_topic_count > 0 ? help_index[0] : 0;
  for (int steps = 0; pos < help_file_size; ++steps) {
    const int32_t length = help_chunk_length(&k, pos);
    if (length <= 0 || length > HELP_CHUNK || k < 0 || k > help_topic_count) std::abort();
    pos += length;
    if (steps > 1000000) std::abort();
  }
  if (pos != help_file_size) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = enter_scratch_directory();
  (void)ready;
  headless::clear_records();
  write_fuzz_file("help.hlp", data, size);
  build_help_index();
  check_index(data, size);
  check_chunks(size);

  // Names as the viewer asks for them: up to 18 characters, from the file.
  for (int i = 0; i < help_topic_count && i < 4; ++i) {
    char name[HELP_NAME_MAX + 1];
    size_t n = 0;
    for (size_t at = static_cast<size_t>(help_index[i]) + 1;
         at < size && n < HELP_NAME_MAX && data[at] != '\r' && data[at] != '\0'; ++at)
      name[n++] = static_cast<char>(data[at]);
    name[n] = '\0';
    load_help_topic(name);
    check_lines();
  }
  load_help_topic("C");
  check_lines();
  load_help_topic("!");
  check_lines();
  // Missing: blank page, one blank topic appended after what the input held.
  load_help_topic("\x7F\x7F");
  check_lines();
  FILE* f = std::fopen("help.hlp", "rb");
  if (!f) std::abort();
  std::fseek(f, 0, SEEK_END);
  if (static_cast<size_t>(std::ftell(f)) < size) std::abort();
  std::fclose(f);
  return 0;
}
