// The learned files, KESTRIM.m0 (the bit memory) and KESTRIM.ch (the
// character table): their names and the 7-byte header both begin with.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t LEARNED_HEADER_SIZE = 7;

// prog_name, a dot and the extension, cut to size bytes with the NUL.
void learned_file_name(char* name, size_t size, const char* extension);
// "FILE %s not found", for a learned file that cannot be read or written.
void report_missing(const char* path);

// Reads a headed file's payload into dst, never more than capacity bytes and
// never bytes that were not read. Prints "FILE %s not found" when it cannot
// be opened.
void read_headed_file(const char* path, uint8_t* dst, size_t capacity);
// Reports "FILE %s not found" and returns false when it cannot be written.
bool write_headed_file(const char* path, const uint8_t* src, uint16_t len);
