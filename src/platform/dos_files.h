// DOS-style files: names are case-blind. Every name is looked up without
// regard to case in the current directory first, so KESTRIM.ind and
// kestrim.ind are one file; a new file takes the name as spelled.
//
// Only plain files are data files: a directory, FIFO or device under a data
// file's name is a file that cannot be opened, and opening never waits. A
// file whose mode forbids this user to read or write it is not read or
// written, whoever runs the program.
//
// Names without a directory part are looked up in the directory that
// dos_lock_directory locked (held open from then on), or else in the current
// one. Every file is opened, made, renamed and removed through a descriptor
// of the directory it lies in, never by a path walked again: a symbolic link
// is followed a part at a time, each directory on the way held open, and a
// link is followed only when it is the user's own or root's, or the
// directory's owner's to a file of that owner's (or, for reading and for
// anyone but root, of root's). A link refused, or a file of another user
// left alone, is named once on standard error with whose it is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The name of the existing file that matches name without regard to case,
// or name itself when none exists. Names with a directory part are resolved
// in that directory. When several spellings exist, the one written last is
// taken, and the first time in a run a line on standard output names it.
std::string dos_resolve(const char* name);
// The same for a file that belongs with another (a dictionary's records with
// its index): of several spellings, the one in the case of partner, the
// partner's resolved name; dos_resolve's choice when none is spelled so.
std::string dos_resolve_paired(const char* name, const std::string& partner);

// fopen on the resolved name. Modes as fopen's ("rb", "r+b", "wb", "ab", ...).
FILE* dos_fopen(const char* name, const char* mode);
// The same on a name already resolved, taken as it is spelled.
FILE* dos_fopen_as_named(const std::string& path, const char* mode);
// Removes a plain file or a link of this user's own; another user's file is
// left alone (named on standard error) and a directory is never removed.
bool dos_remove(const char* name);
bool dos_exists(const char* name);
long dos_file_length(FILE* f);

// Replaces the file with the given bytes as one step: written to a temporary
// file in the same directory, flushed to disk and renamed over the existing
// file (whatever the case of its name; through a link, over the file it
// points at). A directory that takes no new files gets the bytes written over
// the old ones instead. On failure the old file is left whole and false is
// returned; a file this user could not open for writing is never replaced.
bool dos_replace_file(const char* name, const void* data, size_t length);

// Creates name afresh for writing: an existing file or symbolic link of that
// name, the user's own, is removed first, never written through. Another
// user's is left alone and nullptr given, as on any failure.
FILE* dos_create_fresh(const char* name);

// One KESTRIM to a directory: an advisory lock on the directory itself and
// on its picture file (chip.map, when it is a file of the directory's own),
// each where it can be taken, held until the process ends (or another
// directory is locked). A directory the user may not list still gets the
// lock on its picture. The directory is held open whatever the lock's say
// but BUSY, and the names of the files in it are looked up there.
enum class DirectoryLock {
  TAKEN,        // this process holds it now
  BUSY,         // another process holds it
  UNAVAILABLE,  // the file system keeps no locks, or neither can be opened
};
DirectoryLock dos_lock_directory(const char* dir);
void dos_unlock_directory();

// Back to how a new process finds the files: writes work and no choice of
// spellings has been told yet.
void dos_files_reset();
