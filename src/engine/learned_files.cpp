#include "engine/learned_files.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/settings.h"
#include "platform/console.h"
#include "platform/dos_files.h"

namespace {

constexpr size_t HEADER_SIZE = LEARNED_HEADER_SIZE;

}  // namespace

// prog_name (at most 7 letters) and a 2- or 3-letter extension.
void learned_file_name(char* name, size_t size, const char* extension) {
  std::snprintf(name, size, "%s.%s", prog_name, extension);
}

void report_missing(const char* path) { dos_printf("FILE %s not found\n", path); }

void read_headed_file(const char* path, uint8_t* dst, size_t capacity) {
  FILE* f = dos_fopen(path, "rb");
  if (!f) {
    report_missing(path);
    return;
  }
  uint8_t header[HEADER_SIZE];
  if (std::fread(header, 1, HEADER_SIZE, f) == HEADER_SIZE) {
    size_t len = header[5] | (header[6] << 8);
    if (len > capacity) len = capacity;  // never past the end of the table
    // Only what the file really holds is copied; a short file leaves the
    // rest, so how much came is of no concern.
    [[maybe_unused]] const size_t got = std::fread(dst, 1, len, f);
  }
  std::fclose(f);
}

bool write_headed_file(const char* path, const uint8_t* src, uint16_t len) {
  // Bytes 0 to 4 are reserved and written as zeros; 5 and 6 carry the length.
  std::vector<uint8_t> file(HEADER_SIZE + len, 0);
  file[5] = static_cast<uint8_t>(len & 0xFF);
  file[6] = static_cast<uint8_t>(len >> 8);
  if (len) std::memcpy(file.data() + HEADER_SIZE, src, len);
  // Written beside the old file and renamed over it, so an interrupted save
  // leaves the old file whole.
  if (dos_replace_file(path, file.data(), file.size())) return true;
  report_missing(path);
  return false;
}
