// A scratch directory of its own for one fuzzing process, made current and
// removed again when the process ends normally. It lies in /dev/shm where
// there is one: the program flushes every save to disk, and a disk would slow
// the fuzzing down to a few runs a second.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string& fuzz_scratch_path() {
  static std::string path;
  return path;
}

inline void leave_fuzz_scratch_directory() {
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(fuzz_scratch_path(), ec);
}

// what names the target in the directory's name.
inline void enter_fuzz_scratch_directory(const char* what) {
  struct stat st;
  const bool shm =
      stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0;
  std::string dir = std::string(shm ? "/dev/shm" : "/tmp") + "/kestrim-fuzz-" + what + "-XXXXXX";
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) std::abort();
  fuzz_scratch_path() = dir;
  std::atexit(leave_fuzz_scratch_directory);
}

// One file of the input, written whole into the scratch directory; a
// directory that cannot take it ends the run, since nothing it then finds
// says anything about the reader.
inline void write_fuzz_file(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();
}
