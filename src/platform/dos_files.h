// DOS-style files: names are case-blind. Every name is looked up without
// regard to case in the current directory first, so KESTRIM.ind and
// kestrim.ind are one file; a new file takes the name as spelled.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The name of the existing file that matches name without regard to case,
// or name itself when none exists. Names with a directory part are resolved
// in that directory.
std::string dos_resolve(const char* name);

// fopen on the resolved name. Modes as fopen's ("rb", "r+b", "wb", "ab", ...).
FILE* dos_fopen(const char* name, const char* mode);
bool dos_remove(const char* name);
bool dos_exists(const char* name);
long dos_file_length(FILE* f);

// Replaces the file with the given bytes as one step: written to a temporary
// file in the same directory, flushed to disk and renamed over the existing
// file (whatever the case of its name). On failure the old file is left whole
// and false is returned.
bool dos_replace_file(const char* name, const void* data, size_t length);

// Creates name afresh for writing: an existing file or symbolic link of that
// name is removed first, never written through. nullptr on failure.
FILE* dos_create_fresh(const char* name);
